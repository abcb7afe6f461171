#pragma once
// The SCPI socket server of the panel. It runs on a thread of its own, so a
// query is answered at once from the state the window last published, while
// an output loop holds the window's thread in a wait. Commands that change
// state go to the window's thread as input (TCommandTable::Post). One session
// per client. Clients are served in turn: each turn runs one command of every
// client that has one, so a flood from one client delays another's command
// by one of its own.
#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "remote/PanelState.h"
#include "remote/Scpi.h"

namespace scpi {

class TServerCore;

// The state queries read; published by the window's thread, read by the server's.
class TStateBoard {
public:
    void Publish(std::shared_ptr<const TPanelState> state);
    std::shared_ptr<const TPanelState> Current() const;

private:
    mutable std::mutex lock_;
    std::shared_ptr<const TPanelState> state_ = std::make_shared<TPanelState>();
};

class TServer : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxClients = 32;

    // The table must outlive the server. Everything here is called on the
    // thread that created the server (the window's).
    TServer(const TCommandTable& table, QObject* parent = nullptr);
    ~TServer() override;

    // Stops any listening and closes every connection, then listens on the
    // address (a numeric IPv4 or IPv6 address) and port. False with the reason
    // in ErrorText() when that fails.
    bool Listen(const QString& address, std::uint16_t port);
    // Stops listening and ends every connection.
    void Close();

    bool IsListening() const { return listening_; }
    std::uint16_t Port() const { return port_; } // the port listened on (the one chosen when 0 was asked)
    QString Address() const { return address_; }
    QString ErrorText() const { return error_; }
    int ClientCount() const { return clients_; }

    // The state the following queries answer from.
    void Publish(std::shared_ptr<const TPanelState> state) { board_.Publish(std::move(state)); }

signals:
    // Listening started or stopped, or a client came or went.
    void StateChanged();

private:
    friend class TServerCore;

    TStateBoard board_;
    QThread thread_;
    TServerCore* core_;
    bool listening_ = false;
    std::uint16_t port_ = 0;
    QString address_;
    QString error_;
    std::atomic<int> clients_{0};
};

} // namespace scpi
