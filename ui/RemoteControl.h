#pragma once
// The panel as a SCPI instrument: the command table (RemoteCommands.h) bound to
// the window, and the socket server with its settings. The server answers
// queries on its own thread from the state published here; commands that
// change state come back to this thread as input, so their frames are those
// of a click.
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

#include "logic/uSweep.h"
#include "remote/PanelState.h"
#include "remote/Scpi.h"
#include "remote/ScpiServer.h"
#include "remote/ScpiSession.h"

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
    // After every frame: a frame dropped while a client's command runs
    // queues -241 (no device) or -240 (other port faults) for that client,
    // once per fault until a frame goes through again.
    void NoteTransport();

    // Hands the server the state its queries read.
    void Publish();

signals:
    void StateChanged();

private:
    void BuildCommands();

    TfrmAD9854& window_;
    scpi::TCommandTable table_;
    scpi::TPanelState state_;
    // Changes made by hand reach the queries within one period.
    QTimer publishTimer_;
    scpi::TServer server_;
    bool enabled_ = false;
    QString address_;
    std::uint16_t port_ = 0;
    QString settingsError_; // the choice could not be stored
    QString settingsProblem_; // the entries read cannot be used: not listening
    uSweep::TSweepKind spacing_ = uSweep::skLinear;
    std::weak_ptr<scpi::TMailbox> faultTold_; // the client last told of a dropped frame
    std::string faultText_; // and what it was told
    bool analog_ = false;  // SWEep:GENeration ANALog
};
