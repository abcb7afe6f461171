#include "remote/ScpiServer.h"

#include <QHostAddress>
#include <QScopedValueRollback>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <vector>

#include "remote/ScpiSession.h"

namespace scpi {

void TStateBoard::Publish(std::shared_ptr<const TPanelState> state)
{
    const std::lock_guard guard(lock_);
    state_ = std::move(state);
}

std::shared_ptr<const TPanelState> TStateBoard::Current() const
{
    const std::lock_guard guard(lock_);
    return state_;
}

// The server's side on its own thread: the listening socket and the sessions.
class TServerCore : public QObject {
public:
    TServerCore(TServer& owner, const TCommandTable& table) : owner_(owner), table_(table), turn_(new QTimer(this))
    {
        turn_->setInterval(0);
        connect(turn_, &QTimer::timeout, this, [this] { Turn(); });
    }

    ~TServerCore() override { Close(); }

    // Returns the error text, empty when listening.
    QString Listen(const QHostAddress& host, std::uint16_t port)
    {
        Close();
        if (!server_) {
            server_ = new QTcpServer(this);
            connect(server_, &QTcpServer::newConnection, this, [this] { Accept(); });
        }
        return server_->listen(host, port) ? QString() : server_->errorString();
    }

    void Close()
    {
        if (server_)
            server_->close();
        // Sessions with a command on the window's thread end once it has
        // run; their sockets close now.
        for (TSession* session : std::vector<TSession*>(sessions_))
            session->Close();
    }

    std::uint16_t Port() const { return server_ ? server_->serverPort() : 0; }
    QString Address() const { return server_ ? server_->serverAddress().toString() : QString(); }
    bool IsListening() const { return server_ && server_->isListening(); }

private:
    void Accept()
    {
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            if (owner_.clients_ >= TServer::MaxClients) {
                socket->write("-100,\"Command error;too many clients\"\n");
                socket->disconnectFromHost();
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                continue;
            }
            socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            auto* session = new TSession(socket, table_, owner_.board_, this);
            sessions_.push_back(session);
            ++owner_.clients_;
            connect(session, &TSession::WorkReady, this, [this] {
                // Idle, the command runs at once: no turn of the loop between
                // a query and its reply. Work found during a turn waits for the next.
                if (inTurn_) {
                    if (!turn_->isActive())
                        turn_->start();
                } else {
                    Turn();
                }
            });
            connect(session, &TSession::Finished, this, [this, session] {
                --owner_.clients_;
                sessions_.erase(std::find(sessions_.begin(), sessions_.end(), session));
                session->deleteLater();
                Changed();
            });
            Changed();
        }
    }

    void Turn()
    {
        const QScopedValueRollback turning(inTurn_, true);
        bool more = false;
        // A session that ends in its step is deleted later, not during the turn.
        for (TSession* session : std::vector<TSession*>(sessions_)) {
            session->Step();
            more = more || session->HasWork();
        }
        if (more)
            turn_->start();
        else
            turn_->stop();
    }

    // The window's thread hears of it at its next turn.
    void Changed()
    {
        TServer* owner = &owner_;
        QMetaObject::invokeMethod(
            owner, [owner] { emit owner->StateChanged(); }, Qt::QueuedConnection);
    }

    TServer& owner_;
    const TCommandTable& table_;
    QTcpServer* server_ = nullptr;
    std::vector<TSession*> sessions_; // connected, or running what they sent
    QTimer* turn_; // runs while a client has work
    bool inTurn_ = false;
};

TServer::TServer(const TCommandTable& table, QObject* parent) : QObject(parent), core_(new TServerCore(*this, table))
{
    thread_.setObjectName("scpi server");
    core_->moveToThread(&thread_);
    thread_.start();
}

TServer::~TServer()
{
    blockSignals(true); // the window that listens may be half destroyed by now
    TServerCore* core = core_;
    QMetaObject::invokeMethod(
        core, [core] { delete core; }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

bool TServer::Listen(const QString& address, std::uint16_t port)
{
    Close();
    error_.clear();
    QHostAddress host;
    if (address.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        host = QHostAddress::LocalHost;
    if (host.isNull() && !host.setAddress(address))
        error_ = QStringLiteral("\"%1\" is no IP address").arg(address);
    if (error_.isEmpty()) {
        TServerCore* core = core_;
        QMetaObject::invokeMethod(
            core,
            [this, core, host, port] {
                error_ = core->Listen(host, port);
                listening_ = core->IsListening();
                port_ = core->Port();
                address_ = core->Address();
            },
            Qt::BlockingQueuedConnection);
    }
    emit StateChanged();
    return error_.isEmpty();
}

void TServer::Close()
{
    TServerCore* core = core_;
    QMetaObject::invokeMethod(
        core, [core] { core->Close(); }, Qt::BlockingQueuedConnection);
    listening_ = false;
    port_ = 0;
    address_.clear();
    emit StateChanged();
}

} // namespace scpi
