#include "ui/PortChoice.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSerialPortInfo>
#include <QStringList>
#include <QToolButton>
#include <algorithm>
#include <optional>

#include "logic/uCfg.h"
#include "logic/uFnc.h"
#include "platform/ErrorDisplay.h"
#include "platform/SerialDevices.h"
#include "ui/DesignScale.h"
#include "ui/PortStatus.h"
#include "ui/WindowParts.h"
#include "ui/fAD9854.h"

using namespace windowparts;

namespace {

const char* const ChoosePortPrompt = "Choose a serial port…";
// Item data beside the stored name: the kernel device it stands for.
constexpr int KernelNameRole = Qt::UserRole + 1;
const char* const MappingHint =
    "The chosen device is stored for the COM number as [COMPORT] COM<n> in AD9854.INI. "
    "The panel reads it each time it opens the port, so it is used from the next frame.";

QString ToQString(const std::string& text)
{
    return QString::fromStdString(text);
}

// "/dev/ttyUSB0 — FT232R USB UART, FTDI": the path and what the system knows of it.
QString PortCaption(const QString& kernelName, const QSerialPortInfo& port)
{
    QStringList about;
    for (const QString& part : {port.description(), port.manufacturer()})
        if (!part.isEmpty() && !about.contains(part))
            about << part;
    QString caption = kernelName;
    if (!about.isEmpty())
        caption += QString::fromUtf8(" — ") + about.join(", ");
    return caption;
}

std::optional<unsigned> NumberInUse()
{
    if (!uFnc::PortDriver)
        return std::nullopt;
    return uCfg::ComNumberOfIndex(uFnc::PortDriver->ComPort);
}

} // namespace

std::string TPortChoice::DeviceOfText(const std::string& comText)
{
    const std::optional<unsigned> number = uCfg::ComNumberOfText(comText);
    return number ? uCfg::ComDevice(*number) : std::string();
}

// ---- Layout ---------------------------------------------------------------------

TPortChoice::TPortChoice(TfrmAD9854& window) : QObject(&window), window_(window)
{
    QWidget* tsCFG = window.tsCFG;
    // Room for two lines: a long device path, or the note that the number is
    // used from the next start.
    lbComDevice = new QLabel(tsCFG);
    lbComDevice->setObjectName("lbComDevice");
    lbComDevice->setWordWrap(true);
    lbComDevice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbComDevice->setToolTip(QString::fromUtf8(MappingHint));
    design::Place(lbComDevice, 142, 19, 550, 34);

    // Below the place of the hidden reset button.
    lbSerialPorts = NewLabel(tsCFG, "lbSerialPorts", "DEVICE", 27, 104);
    cbSerialPorts = new QComboBox(tsCFG);
    cbSerialPorts->setObjectName("cbSerialPorts");
    cbSerialPorts->setToolTip(QString::fromUtf8(MappingHint));
    // Wide for the stable names, which run to 60 characters and more.
    design::Place(cbSerialPorts, 93, 100, 520, 21);
    btnRefreshPorts = NewSpeedButton(tsCFG, "btnRefreshPorts", "Refresh", {619, 100, 60, 21});
    FillSerialPorts();
}

void TPortChoice::Connect()
{
    TfrmAD9854& w = window_;
    connect(w.edCom, &QLineEdit::textChanged, this, [this] { platform::RunGuarded([this] { ShowComDevice(); }); });
    ConnectClick(btnRefreshPorts, this, &TPortChoice::btnRefreshPortsClick);
    connect(cbSerialPorts, &QComboBox::activated, this,
            [this](int index) { platform::RunGuarded([&] { cbSerialPortsSelect(index); }); });
}

// ---- Device choice ------------------------------------------------------------------

void TPortChoice::ShowComDevice()
{
    const std::string comText = window_.edCom->text().toStdString();
    const std::string device = DeviceOfText(comText);
    lbComDevice->setText(ToQString(portstatus::ComDeviceText(comText, device, NumberInUse())));
    SelectListedDevice(device);
}

// Ports with a stable name are listed by it, with the kernel name beside, and
// that name is what a choice stores: it still finds a USB adapter after a
// replug has given it another kernel name. Other ports keep their kernel name.
void TPortChoice::FillSerialPorts()
{
    cbSerialPorts->clear();
    cbSerialPorts->addItem(QString::fromUtf8(ChoosePortPrompt));
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    const auto about = [&ports](const QString& kernelName) {
        const auto port = std::find_if(ports.begin(), ports.end(), [&](const QSerialPortInfo& p) {
            return p.systemLocation() == kernelName;
        });
        return port == ports.end() ? QSerialPortInfo() : *port;
    };
    QStringList named;
    for (const platform::TSerialDevice& device : platform::StableSerialDevices()) {
        const QString kernelName = ToQString(device.KernelName);
        const QString caption = ToQString(device.StableName) + "  (" + PortCaption(kernelName, about(kernelName)) + ")";
        cbSerialPorts->addItem(caption, ToQString(device.StableName));
        cbSerialPorts->setItemData(cbSerialPorts->count() - 1, kernelName, KernelNameRole);
        cbSerialPorts->setItemData(cbSerialPorts->count() - 1, caption, Qt::ToolTipRole);
        named << kernelName;
    }
    for (const QSerialPortInfo& port : ports) {
        if (named.contains(port.systemLocation()))
            continue;
        cbSerialPorts->addItem(PortCaption(port.systemLocation(), port), port.systemLocation());
        cbSerialPorts->setItemData(cbSerialPorts->count() - 1, port.systemLocation(), KernelNameRole);
    }
    // The open list shows whole names even where the closed box cuts them.
    cbSerialPorts->view()->setMinimumWidth(cbSerialPorts->view()->sizeHintForColumn(0));
}

// Shows the listed port the COM number stands for, or the prompt. A device
// stored under another of its names (the kernel name from before, a udev
// link) is found by the device it leads to.
void TPortChoice::SelectListedDevice(const std::string& device)
{
    int index = device.empty() ? 0 : cbSerialPorts->findData(ToQString(device));
    if (index < 0)
        index = cbSerialPorts->findData(ToQString(platform::KernelDeviceName(device)), KernelNameRole);
    cbSerialPorts->setCurrentIndex(std::max(index, 0));
}

void TPortChoice::btnRefreshPortsClick()
{
    FillSerialPorts();
    ShowComDevice();
}

void TPortChoice::cbSerialPortsSelect(int index)
{
    const std::string device = cbSerialPorts->itemData(index).toString().toStdString();
    if (device.empty())
        return;  // the prompt
    const std::string comText = window_.edCom->text().toStdString();
    const std::optional<unsigned> number = uCfg::ComNumberOfText(comText);
    if (!number) {
        ShowComDevice();  // back to the prompt: nothing was stored
        lbComDevice->setText(ToQString(portstatus::PortText(comText, {}) + ": the chosen device was not stored"));
        return;
    }
    uCfg::MapComDevice(*number, device);
    ShowComDevice();
    window_.ShowPortStatus();
}
