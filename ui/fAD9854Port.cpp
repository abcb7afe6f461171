// The port status line at the bottom of the window. Frames leave exactly as
// before: it only shows where they go and what became of them.
#include "ui/fAD9854.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "logic/uCfg.h"
#include "logic/uFnc.h"
#include "platform/ErrorDisplay.h"
#include "ui/DesignScale.h"
#include "ui/ElidedLabel.h"
#include "ui/PortChoice.h"
#include "ui/PortStatus.h"
#include "ui/WindowParts.h"

using namespace windowparts;

namespace {

// A sweep sends a frame every few milliseconds; the line follows at this pace.
constexpr int StatusRefreshMs = 100;
constexpr int StatusBarHeight = 18;  // designed pixels

} // namespace

// ---- Layout ---------------------------------------------------------------------

void TfrmAD9854::BuildStatusBar()
{
    pnStatus = NewPanel(this, "pnStatus", Bevel::Raised);
    pnStatus->setFixedHeight(design::Px(StatusBarHeight));
    lbPortStatus = new TElidedLabel(pnStatus);
    lbPortStatus->setObjectName("lbPortStatus");
    auto* bar = new QHBoxLayout(pnStatus);
    bar->setContentsMargins(design::Px(6), 0, design::Px(6), 0);
    bar->addWidget(lbPortStatus);

    statusRefresh_ = new QTimer(this);
    statusRefresh_->setSingleShot(true);
    statusRefresh_->setInterval(StatusRefreshMs);
}

void TfrmAD9854::ConnectPortChoice()
{
    const auto guarded = [this](void (TfrmAD9854::*handler)()) {
        return [this, handler] { platform::RunGuarded([&] { (this->*handler)(); }); };
    };
    connect(statusRefresh_, &QTimer::timeout, this, guarded(&TfrmAD9854::ShowPortStatus));
    connect(edCom, &QLineEdit::textChanged, this, guarded(&TfrmAD9854::ShowPortStatus));
    PortChoice->Connect();
}

// ---- Status line ------------------------------------------------------------------

void TfrmAD9854::ShowPortStatus()
{
    std::string comText;
    std::string device;
    if (uFnc::PortDriver) {
        // Its number stays until the next start, whatever edCom says now.
        const unsigned number = uCfg::ComNumberOfIndex(uFnc::PortDriver->ComPort);
        comText = std::to_string(number);
        device = uCfg::ComDevice(number);
    } else {
        comText = edCom->text().toStdString();
        device = TPortChoice::DeviceOfText(comText);
    }
    std::string status = portstatus::StatusText(comText, device, uFnc::TransportStatus);
    if (!runNote_.empty())
        status = runNote_ + " · " + status;  // in front, where a narrow line does not cut it off
    const QString text = QString::fromStdString(status);
    lbPortStatus->setText(text);
    lbPortStatus->setToolTip(text);  // the whole text where the line is too narrow
}

