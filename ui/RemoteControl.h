#pragma once
// The panel as a SCPI instrument: the command table (RemoteCommands.h) bound to
// the window, and the socket server with its settings.
#include <QObject>
#include <QString>

#include "logic/uSweep.h"
#include "remote/Scpi.h"
#include "remote/ScpiServer.h"

class TfrmAD9854;

class TRemoteControl : public QObject {
    Q_OBJECT
public:
    explicit TRemoteControl(TfrmAD9854& window);

    // Reads [REMOTE] and listens as it says (or stays off).
    void Start();
    // Stores the choice in the settings file and listens again.
    void Configure(bool enabled, std::uint16_t port);

    scpi::TServer& Server() { return server_; }
    const scpi::TCommandTable& Commands() const { return table_; }
    // "Listening on 127.0.0.1:5025, no client connected", or why not.
    QString StateText() const;
    // Set while listening on an address other machines reach.
    QString WarningText() const;

signals:
    void StateChanged();

private:
    void BuildCommands();

    TfrmAD9854& window_;
    scpi::TCommandTable table_;
    scpi::TServer server_;
    bool enabled_ = false;
    QString address_;
    std::uint16_t port_ = 0;
    QString settingsError_;
    uSweep::TSweepKind spacing_ = uSweep::skLinear;
    bool analog_ = false;  // SWEep:GENeration ANALog
};
