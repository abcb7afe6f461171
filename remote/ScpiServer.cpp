#include "remote/ScpiServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <vector>

#include "remote/ScpiSession.h"

namespace scpi {

TServer::TServer(const TCommandTable& table, QObject* parent)
    : QObject(parent), table_(table), server_(new QTcpServer(this)), turn_(new QTimer(this))
{
    connect(server_, &QTcpServer::newConnection, this, &TServer::Accept);
    turn_->setInterval(0);
    connect(turn_, &QTimer::timeout, this, &TServer::Turn);
}

TServer::~TServer()
{
    blockSignals(true);  // the window that listens may be half destroyed by now
    Close();
}

bool TServer::Listen(const QString& address, std::uint16_t port)
{
    Close();
    error_.clear();
    QHostAddress host;
    if (address.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        host = QHostAddress::LocalHost;
    }
    if (host.isNull() && !host.setAddress(address)) {
        error_ = QStringLiteral("\"%1\" is no IP address").arg(address);
    }
    if (error_.isEmpty() && !server_->listen(host, port)) {
        error_ = server_->errorString();
    }
    emit StateChanged();
    return error_.isEmpty();
}

void TServer::Close()
{
    server_->close();
    // Sessions still running a posted command end once it has run; their
    // sockets close now.
    for (TSession* session : findChildren<TSession*>(Qt::FindDirectChildrenOnly))
        session->Close();
    emit StateChanged();
}

bool TServer::IsListening() const
{
    return server_->isListening();
}

std::uint16_t TServer::Port() const
{
    return server_->serverPort();
}

QString TServer::Address() const
{
    return server_->serverAddress().toString();
}

void TServer::Accept()
{
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        if (clients_ >= MaxClients) {
            socket->write("-100,\"Command error;too many clients\"\n");
            socket->disconnectFromHost();
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            continue;
        }
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto* session = new TSession(socket, table_, this);
        ++clients_;
        connect(session, &TSession::WorkReady, this, [this] {
            if (!turn_->isActive())
                turn_->start();
        });
        connect(session, &TSession::Finished, this, [this, session] {
            --clients_;
            session->deleteLater();
            emit StateChanged();
        });
        emit StateChanged();
    }
}

void TServer::Turn()
{
    bool more = false;
    // A command may end a session (its client left) or nest an event loop.
    const QList<TSession*> found = findChildren<TSession*>(Qt::FindDirectChildrenOnly);
    const std::vector<QPointer<TSession>> sessions(found.begin(), found.end());
    for (const QPointer<TSession>& session : sessions) {
        if (session)
            session->Step();
        more = more || (session && session->HasWork());
    }
    if (!more)
        turn_->stop();
}

} // namespace scpi
