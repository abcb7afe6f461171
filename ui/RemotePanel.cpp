/*
 * Builds the remote control group on the window's Config tab and links it to a TRemoteControl,
 * which it creates with the window as parent. Start starts the remote side, then fills the check
 * box and port field from the settings file. A click on the box, the Apply button, or Return in
 * the port field all go through btnRemoteApplyClick, which checks the port and passes it to
 * Configure. Every StateChanged redraws the state line and the warning.
 */
#include "ui/RemotePanel.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "logic/uFnc.h"
#include "logic/uRemoteCfg.h"
#include "ui/RemoteControl.h"
#include "ui/WindowParts.h"
#include "ui/fAD9854.h"

using namespace windowparts;

namespace {

const QColor WarningRed(192, 0, 0);

} // namespace

TRemotePanel::TRemotePanel(TfrmAD9854& window) : QObject(&window)
{
    gbRemote = NewControl<QGroupBox>(window.tsCFG, "gbRemote", "Remote control (SCPI over TCP)", {27, 140, 600, 130});
    chkRemote = NewControl<QCheckBox>(gbRemote, "chkRemote", "Listen for remote commands", {12, 22, 250, 17});
    lbRemotePort = NewLabel(gbRemote, "lbRemotePort", "Port", 12, 50);
    edRemotePort = new QLineEdit(gbRemote);
    edRemotePort->setObjectName("edRemotePort");
    design::Place(edRemotePort, 50, 46, 60, 21);
    btnRemoteApply = NewSpeedButton(gbRemote, "btnRemoteApply", "Apply", {118, 46, 60, 21});
    lbRemoteState = NewLabel(gbRemote, "lbRemoteState", "", 12, 76);
    design::Place(lbRemoteState, 12, 76, 580, 17);
    lbRemoteWarning = NewLabel(gbRemote, "lbRemoteWarning", "", 12, 96);
    design::Place(lbRemoteWarning, 12, 96, 580, 30);
    lbRemoteWarning->setWordWrap(true);
    SetTextColour(lbRemoteWarning, QPalette::WindowText, WarningRed);

    // The window is the parent, so the window, not this panel, owns the remote control.
    remote_ = new TRemoteControl(window);
    connect(remote_, &TRemoteControl::StateChanged, this, [this] { ShowRemoteState(); });
    ConnectClick(chkRemote, this, &TRemotePanel::chkRemoteClick);
    ConnectClick(btnRemoteApply, this, &TRemotePanel::btnRemoteApplyClick);
    connect(edRemotePort, &QLineEdit::returnPressed, this,
            [this] { platform::RunGuarded([this] { btnRemoteApplyClick(); }); });
}

void TRemotePanel::Start()
{
    remote_->Start();
    const uRemoteCfg::TRemoteSettings settings = uRemoteCfg::ReadRemoteSettings();
    // While blocked, setting the box from the file emits none of its signals.
    const QSignalBlocker quiet(chkRemote);
    chkRemote->setChecked(settings.Enabled);
    edRemotePort->setText(QString::number(settings.Port));
}

void TRemotePanel::ShowRemoteState()
{
    lbRemoteState->setText(remote_->StateText());
    const QString warning = remote_->WarningText();
    lbRemoteWarning->setText(warning);
    lbRemoteWarning->setVisible(!warning.isEmpty());
}

void TRemotePanel::chkRemoteClick()
{
    // The box takes effect at once, using whatever port the field holds now.
    btnRemoteApplyClick();
}

void TRemotePanel::btnRemoteApplyClick()
{
    bool ok = false;
    const uint port = edRemotePort->text().trimmed().toUInt(&ok);
    // For example, " 5025 " trims to 5025 and is accepted, while "0", "70000" and "abc" are
    // rejected. A rejected entry leaves the server and settings unchanged and only shows the
    // message.
    if (!ok || port < 1 || port > 65535) {
        lbRemoteState->setText(QStringLiteral("\"%1\" is no port number (1 to 65535).").arg(edRemotePort->text()));
        return;
    }
    remote_->Configure(chkRemote->isChecked(), static_cast<std::uint16_t>(port));
}
