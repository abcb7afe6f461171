/*
 * Binds the panel's SCPI command table to the window and runs the socket server as the remote
 * settings say. A timer republishes a copy of the window's state every 50 ms, so queries answered
 * on the server's thread read a recent snapshot. Start and Configure decide whether the server
 * listens, then emit StateChanged so the panel redraws from StateText and WarningText. Commands
 * that change state come back to this thread through table_.Post and run as input. NoteTransport
 * reports dropped frames to the client whose command is running.
 */
#include "ui/RemoteControl.h"

#include <exception>

#include <QPointer>

#include "logic/uRemoteCfg.h"
#include "platform/MessageLoop.h"
#include "ui/RemoteCommands.h"
#include "ui/fAD9854.h"

namespace {

constexpr int PublishPeriodMs = 50;

} // namespace

TRemoteControl::TRemoteControl(TfrmAD9854& window)
    : QObject(&window), window_(window), server_(table_, this)
{
    BuildCommands();
    connect(&server_, &scpi::TServer::StateChanged, this, &TRemoteControl::StateChanged);
    connect(&publishTimer_, &QTimer::timeout, this, &TRemoteControl::Publish);
    publishTimer_.start(PublishPeriodMs);
}

void TRemoteControl::Publish()
{
    // state_ is kept between calls because UpdateState counts the status bits that rose since the
    // previous update; a fresh state each period would lose those edges.
    remotecommands::UpdateState({window_, spacing_, analog_}, state_);
    // The server gets an immutable copy made here, so its thread never reads state_ while this
    // thread changes it.
    server_.Publish(std::make_shared<const scpi::TPanelState>(state_));
}

void TRemoteControl::Start()
{
    // Published before listening, so the first client's queries read the window's current state.
    Publish();
    const uRemoteCfg::TRemoteSettings settings = uRemoteCfg::ReadRemoteSettings();
    enabled_ = settings.Enabled;
    address_ = QString::fromStdString(settings.Address);
    port_ = settings.Port;
    settingsProblem_ = QString::fromStdString(settings.Problem);
    if (enabled_)
        server_.Listen(address_, port_);
    else
        server_.Close();
    emit StateChanged();
}

void TRemoteControl::Configure(bool enabled, std::uint16_t port)
{
    uRemoteCfg::TRemoteSettings settings = uRemoteCfg::ReadRemoteSettings();
    settings.Enabled = enabled;
    settings.Port = port;
    settingsError_.clear();
    settingsProblem_.clear(); // the entries written now are sound
    try {
        // A write failure does not stop the change: the choice still takes effect for this
        // session, and StateText adds "Not stored" to say so.
        uRemoteCfg::WriteRemoteSettings(settings);
    } catch (const std::exception& error) {
        settingsError_ = QString::fromStdString(error.what());
    }
    enabled_ = enabled;
    // The address always comes from the settings file; Configure changes only the switch and the
    // port.
    address_ = QString::fromStdString(settings.Address);
    port_ = port;
    if (enabled_)
        server_.Listen(address_, port_);
    else
        server_.Close();
    emit StateChanged();
}

QString TRemoteControl::StateText() const
{
    QString text;
    const QString where = QStringLiteral("%1:%2").arg(address_).arg(port_);
    // A problem in the stored entries outranks every other state, including a switched-off server.
    if (!settingsProblem_.isEmpty()) {
        text = QStringLiteral("Not listening: %1.").arg(settingsProblem_);
    } else if (!enabled_) {
        text = QStringLiteral("Remote control is switched off.");
    } else if (server_.IsListening()) {
        const int clients = server_.ClientCount();
        text = QStringLiteral("Listening on %1, %2.")
                   .arg(where, clients == 0   ? QStringLiteral("no client connected")
                               : clients == 1 ? QStringLiteral("1 client connected")
                                              : QStringLiteral("%1 clients connected").arg(clients));
    } else {
        text = QStringLiteral("Not listening on %1: %2.").arg(where, server_.ErrorText());
    }
    if (!settingsError_.isEmpty())
        text += QStringLiteral(" Not stored: %1.").arg(settingsError_);
    return text;
}

QString TRemoteControl::WarningText() const
{
    // The panel hides the warning when this returns empty, which happens when not listening or
    // when bound to a loopback address.
    if (!server_.IsListening() || uRemoteCfg::IsLoopback(address_.toStdString()))
        return {};
    return QStringLiteral("Other machines can reach this panel on %1 port %2. Instruments have no login: "
                          "anyone who reaches the port drives the generator.")
        .arg(address_)
        .arg(port_);
}

void TRemoteControl::NoteTransport()
{
    const uFnc::TTransportStatus& status = uFnc::TransportStatus;
    // A frame that went through clears the record, so the next fault is reported again, even to
    // the same client with the same reason.
    if (status.LastError == TPortError::None) {
        faultTold_.reset();
        faultText_.clear();
        return;
    }
    const std::shared_ptr<scpi::TMailbox> client = scpi::TMailbox::Running();
    const std::string why = uFnc::DropReason();
    // Without a running mailbox, the frame came from a click and not from a client's command.
    if (client == nullptr || (client == faultTold_.lock() && why == faultText_))
        return; // a click's frame, or told already: a loop would fill the queue
    faultTold_ = client;
    faultText_ = why;
    // A missing device or port is reported as HardwareMissing; every other port error is reported
    // as HardwareError.
    const bool missing = status.LastError == TPortError::NoDevice || status.LastError == TPortError::NoPort;
    client->ReportError(missing ? scpi::HardwareMissing : scpi::HardwareError, why);
}

void TRemoteControl::BuildCommands()
{
    // Spacing keeps its default unless the stored kind is linear or log. For example, skLog sets
    // spacing_ to skLog and analog_ to false, while skRamp leaves spacing_ at skLinear and sets
    // analog_ to true.
    const uSweep::TSweepKind kind = uSweep::SweepSettings.Kind;
    if (kind == uSweep::skLinear || kind == uSweep::skLog)
        spacing_ = kind;
    analog_ = kind == uSweep::skRamp;
    // Called on the server's thread; the action runs here only while this object lives.
    table_.Post = [this](std::function<void()> action) {
        // There are two hops here. A queued call first reaches this object's thread; PostAsInput
        // then queues the action as input, so it runs in order with the user's own input.
        QMetaObject::invokeMethod(
            this,
            [this, action = std::move(action)]() mutable {
                platform::PostAsInput([self = QPointer<TRemoteControl>(this), action = std::move(action)] {
                    if (self)
                        action();
                });
            },
            Qt::QueuedConnection);
    };
    // Later also runs on this thread, but directly from the event queue, without passing through
    // the input path.
    table_.Later = [this](std::function<void()> action) {
        QMetaObject::invokeMethod(this, std::move(action), Qt::QueuedConnection);
    };
    table_.Publish = [this] { Publish(); };
    // Idle, the handlers have written their frames (each written and the
    // port closed, which drains it); a running loop writes them in its pass
    // before it next hands on input.
    table_.Sync = [this](std::function<void()> done) {
        if (!window_.LoopRunning()) {
            done();
            return;
        }
        platform::AtNextHandOn([self = QPointer<TRemoteControl>(this), done = std::move(done)] {
            if (self)
                done();
        });
    };
    // Built last, once spacing_ and analog_ are seeded; the context refers to these members, so it
    // stays valid as long as this object lives.
    table_.Commands = remotecommands::AllCommands({window_, spacing_, analog_});
}
