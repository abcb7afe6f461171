#pragma once
// TPortChoice: the choice of the serial device on the Config tab, the line
// that names the device a COM number stands for, and the list of the system's
// serial ports. Frames leave exactly as before: it only shows where they go and
// stores the device a COM number stands for. The window owns it.
#include <QObject>
#include <string>

class QComboBox;
class QLabel;
class QToolButton;
class TfrmAD9854;

class TPortChoice : public QObject {
public:
    // Builds the device line and the port list into the Config tab.
    explicit TPortChoice(TfrmAD9854& window);
    void Connect();

    // The device a COM number text stands for now; empty when it is no number.
    static std::string DeviceOfText(const std::string& comText);
    void ShowComDevice();
    void btnRefreshPortsClick();
    void cbSerialPortsSelect(int index);

    QLabel* lbComDevice = nullptr;  // the device the COM number stands for
    QLabel* lbSerialPorts = nullptr;
    QComboBox* cbSerialPorts = nullptr;  // the system's serial ports; item data is the device path
    QToolButton* btnRefreshPorts = nullptr;

private:
    void FillSerialPorts();
    void SelectListedDevice(const std::string& device);

    TfrmAD9854& window_;
};
