#include "remote/ScpiServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include "remote/ScpiSession.h"

namespace scpi {

TServer::TServer(const TCommandTable& table, QObject* parent)
    : QObject(parent), table_(table), server_(new QTcpServer(this))
{
    connect(server_, &QTcpServer::newConnection, this, &TServer::Accept);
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
        connect(session, &TSession::Finished, this, [this, session] {
            --clients_;
            session->deleteLater();
            emit StateChanged();
        });
        emit StateChanged();
    }
}

} // namespace scpi
