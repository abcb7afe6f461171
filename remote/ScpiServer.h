#pragma once
// The SCPI socket server of the panel: a TCP port in the window's own event
// loop (no thread of its own), one session per client. Clients are served in
// turn: each turn of the event loop runs one command of every client that
// has one, so a flood from one client delays another's command by one of its
// own, and the window gets the event loop back between turns.
#include <QObject>
#include <QString>

#include <cstdint>

#include "remote/Scpi.h"

class QTcpServer;
class QTimer;

namespace scpi {

class TSession;

class TServer : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxClients = 32;

    // The table must outlive the server.
    TServer(const TCommandTable& table, QObject* parent = nullptr);
    ~TServer() override;

    // Stops any listening and closes every connection, then listens on the
    // address (a numeric IPv4 or IPv6 address) and port. False with the reason
    // in ErrorText() when that fails.
    bool Listen(const QString& address, std::uint16_t port);
    // Stops listening and ends every connection.
    void Close();

    bool IsListening() const;
    std::uint16_t Port() const;  // the port listened on (the one chosen when 0 was asked)
    QString Address() const;
    QString ErrorText() const { return error_; }
    int ClientCount() const { return clients_; }

signals:
    // Listening started or stopped, or a client came or went.
    void StateChanged();

private:
    void Accept();
    void Turn();

    const TCommandTable& table_;
    QTcpServer* server_;
    QTimer* turn_; // runs while a client has work
    QString error_;
    int clients_ = 0;
};

} // namespace scpi
