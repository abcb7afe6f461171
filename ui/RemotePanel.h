#pragma once
// TRemotePanel: the window's side of the remote interface, the remote control
// group of the Config tab with the command table and server behind it. The
// window owns it.
#include <QObject>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TfrmAD9854;
class TRemoteControl;

class TRemotePanel : public QObject {
public:
    // Builds the group into the window's Config tab; listens only after Start.
    explicit TRemotePanel(TfrmAD9854& window);
    // Listens as the settings file says and shows that choice.
    void Start();
    void ShowRemoteState();
    void chkRemoteClick();
    void btnRemoteApplyClick();
    TRemoteControl* Remote() const { return remote_; }

    QGroupBox* gbRemote = nullptr;
    QCheckBox* chkRemote = nullptr;
    QLabel* lbRemotePort = nullptr;
    QLineEdit* edRemotePort = nullptr;
    QToolButton* btnRemoteApply = nullptr;
    QLabel* lbRemoteState = nullptr;
    QLabel* lbRemoteWarning = nullptr;

private:
    TRemoteControl* remote_ = nullptr;
};
