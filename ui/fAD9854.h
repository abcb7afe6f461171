#pragma once
// TfrmAD9854: the panel's one window. Its methods are the event handlers; the
// logic reaches it only through the hooks it fills in FormShow.
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "logic/uAD9854.h"
#include "logic/uFnc.h"
#include "ui/vGen.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QScrollArea;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTimer;
class QToolButton;
class TShape;
class TScreenFit;
class TBenchKeys;
class THints;
class TPortChoice;
class TPresetPanel;
class TRemotePanel;
class TSweepPanel;

class TfrmAD9854 : public QWidget {
    Q_OBJECT
public:
    explicit TfrmAD9854(QWidget* parent = nullptr);
    ~TfrmAD9854() override;

    // ---- Window life ------------------------------------------------------
    void FormShow();
    // Stores the settings; when that fails, says so and returns whether to
    // close all the same (asked on a close by the user).
    bool FormClose();
    // A termination signal: closes like the user would, but nobody is asked.
    void CloseOnSignal();
    void FormDestroy();
    // Designed handler of the tab change; every change is allowed, so nothing calls it.
    bool pgMainChanging() const { return true; }
    void pgMainChange();
    void chkAMPClick();
    void chkSweepModeClick();
    // The value buttons and the sweep kind's controls follow the box.
    void ShowSweepMode();
    void btnResetClick();
    void OpenConfiguredPort();
    void LoadSettings();
    // The loaded values RUN does not send as shown, and what it does instead;
    // empty when all lie within their limits or are the designed defaults.
    std::string OutOfRangeNote() const;
    // Empty when stored, else what failed and why.
    std::string SaveSettings();

    // ---- Keypad -----------------------------------------------------------
    void EntryKeyClick(std::int32_t code);
    void UnitKeyClick(std::int32_t code);
    void btn0Click() { EntryKeyClick(0); }
    void btn1Click() { EntryKeyClick(1); }
    void btn2Click() { EntryKeyClick(2); }
    void btn3Click() { EntryKeyClick(3); }
    void btn4Click() { EntryKeyClick(4); }
    void btn5Click() { EntryKeyClick(5); }
    void btn6Click() { EntryKeyClick(6); }
    void btn7Click() { EntryKeyClick(7); }
    void btn8Click() { EntryKeyClick(8); }
    void btn9Click() { EntryKeyClick(9); }
    void Button17Click() { EntryKeyClick(uFnc::kcBack); }
    void btnCearClick() { EntryKeyClick(uFnc::kcClear); }
    void btnHZClick() { UnitKeyClick(uFnc::kcSet1); }
    void Button1Click() { UnitKeyClick(uFnc::kcSet10); }
    void Button4Click() { UnitKeyClick(uFnc::kcSet100); }
    void btnKHZClick() { UnitKeyClick(uFnc::kcSet1k); }
    void Button7Click() { UnitKeyClick(uFnc::kcSet10k); }
    void Button10Click() { UnitKeyClick(uFnc::kcSet100k); }
    void btnMHZClick() { UnitKeyClick(uFnc::kcSet1M); }
    void btnHZpClick() { UnitKeyClick(uFnc::kcAdd1); }
    void Button2Click() { UnitKeyClick(uFnc::kcAdd10); }
    void Button5Click() { UnitKeyClick(uFnc::kcAdd100); }
    void btnKHZpClick() { UnitKeyClick(uFnc::kcAdd1k); }
    void Button8Click() { UnitKeyClick(uFnc::kcAdd10k); }
    void Button11Click() { UnitKeyClick(uFnc::kcAdd100k); }
    void btnMHZpClick() { UnitKeyClick(uFnc::kcAdd1M); }
    void btnHZmClick() { UnitKeyClick(uFnc::kcSubtract1); }
    void Button3Click() { UnitKeyClick(uFnc::kcSubtract10); }
    void Button6Click() { UnitKeyClick(uFnc::kcSubtract100); }
    void btnKHZmClick() { UnitKeyClick(uFnc::kcSubtract1k); }
    void Button9Click() { UnitKeyClick(uFnc::kcSubtract10k); }
    void Button12Click() { UnitKeyClick(uFnc::kcSubtract100k); }
    void btnMHZmClick() { UnitKeyClick(uFnc::kcSubtract1M); }

    // One wheel event with its signed delta; every 120 units make one step.
    void MouseWheel(int delta);
    void WheelAdd();
    void WheelSubtract();

    void ResetSelectionColours();
    void HideValueEditors();
    void btnGFreqClick();
    void btnAmplitudeIClick();
    void btnAmplitudeQClick();
    void btnStopFRClick();
    void btnStepClick();
    void btnSleepClick();
    void btnSleepCClick();
    void btnSleepMClick();

    void ShowEntryText(std::int32_t kind);
    void ShowStoredValue(std::int32_t kind, std::int32_t value);

    // ---- Run control and relay -------------------------------------------
    void rbRunClick();
    void rbStopClick();
    bool CanRun() const;
    void RelayAutoSwitch();
    void chkReleOnClick();
    void chkReleOn2Click();
    void ReportRunState(bool& running);
    void CheckSweepStart(std::int32_t& value);

    // ---- Control register editor -----------------------------------------
    void WriteControlRegister();
    static std::string CheckBoxBit(const QCheckBox* box);
    void vtnControlClick();
    void rbMOSE0Click();
    void rbMOSE1Click();
    void rbMOSE2Click();
    void rbMOSE3Click();
    void rbMOSE4Click();
    void rbOutSimpleClick();
    void rbOutQuadretureClick();

    // ---- Direct register panel -------------------------------------------
    void btnTFreq1Click();
    void btnTFreq2Click();
    void btnTDeltaClick();
    void btnTPhase1Click();
    void btnTPhase2Click();
    void btnTAmplIClick();
    void btnTAmplQClick();
    void btnTRampClockClick();
    void btnTRampRateClick();
    void btnTQDACClick();

    // ---- Port status line and serial device choice ------------------------
    // They only show and store where the frames go; they send nothing.
    void ShowPortStatus();


    // ---- The parts beyond the designed window, each in a class of its own ----
    TSweepPanel* SweepPanel = nullptr;  // the sweep kinds, list, plot and progress in the Sweep mode panel
    TBenchKeys* Keys = nullptr;         // keyboard map, Go to, F1 key list
    TPresetPanel* Presets = nullptr;    // preset slots and names, start-frequency history, box settings
    THints* Hints = nullptr;            // tooltips and the entry hint
    TPortChoice* PortChoice = nullptr;  // the serial device choice of the Config tab
    TRemotePanel* RemotePanel = nullptr;  // the remote control group and the server behind it

    // ---- State -------------------------------------------------------------
    std::int32_t LastUnitKey = 0;
    TvGenerator* vgFreqStart = nullptr;
    TvGenerator* vgAmplI = nullptr;
    TvGenerator* vgAmplQ = nullptr;
    TvGenerator* vgFreqStop = nullptr;
    TvGenerator* vgFreqStep = nullptr;

    // ---- Controls (objectName = member name) ------------------------------
    // Top bar
    QFrame* Panel2 = nullptr;
    TShape* shSweep = nullptr;
    QFrame* pnONOFF = nullptr;
    QRadioButton* rbRun = nullptr;
    QRadioButton* rbStop = nullptr;
    // Right column
    QFrame* Panel1 = nullptr;
    QFrame* pnKeyboard = nullptr;
    QFrame* pnControl2 = nullptr;
    QToolButton* vtnControl = nullptr;
    // Keypad
    QPushButton *btn0 = nullptr, *btn1 = nullptr, *btn2 = nullptr, *btn3 = nullptr, *btn4 = nullptr,
                *btn5 = nullptr, *btn6 = nullptr, *btn7 = nullptr, *btn8 = nullptr, *btn9 = nullptr;
    QPushButton *Button17 = nullptr, *btnCear = nullptr;
    QPushButton *btnHZ = nullptr, *btnKHZ = nullptr, *btnMHZ = nullptr;
    QPushButton *btnHZp = nullptr, *btnKHZp = nullptr, *btnMHZp = nullptr;
    QPushButton *btnHZm = nullptr, *btnKHZm = nullptr, *btnMHZm = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr, *Button4 = nullptr,
                *Button5 = nullptr, *Button6 = nullptr, *Button7 = nullptr, *Button8 = nullptr,
                *Button9 = nullptr, *Button10 = nullptr, *Button11 = nullptr, *Button12 = nullptr;
    QLabel *lbTempValue = nullptr, *Label62 = nullptr, *Label76 = nullptr, *Label81 = nullptr;
    // Tabs
    QTabWidget* pgMain = nullptr;
    QWidget* tsGEN = nullptr;
    QWidget* tsControl = nullptr;
    QWidget* tsCFG = nullptr;
    // Generator tab
    QFrame *pnGen = nullptr, *Panel6 = nullptr;
    QToolButton *btnGFreq = nullptr, *btnAmplitudeI = nullptr, *btnAmplitudeQ = nullptr;
    QFrame *pnGenFR = nullptr, *pnAmpI = nullptr, *pnAmpQ = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QRadioButton *rbOutSimple = nullptr, *rbOutQuadreture = nullptr;
    QCheckBox *chkAMP = nullptr, *chkSweepMode = nullptr, *chkReleOn = nullptr;
    QLabel* Label80 = nullptr;
    QFrame *Panel9 = nullptr, *Panel13 = nullptr;
    QToolButton *btnStopFR = nullptr, *btnStep = nullptr, *btnSleep = nullptr;
    QFrame *pnSweeoStopFR = nullptr, *pnSeepStep = nullptr;
    QLineEdit* edSleep = nullptr;
    QLabel* Label82 = nullptr;
    QToolButton *btnSleepC = nullptr, *btnSleepM = nullptr;
    // DDS Control tab: control register editor
    QFrame *pnREG = nullptr, *Panel3 = nullptr, *Panel5 = nullptr, *Panel7 = nullptr, *Panel8 = nullptr;
    std::array<QCheckBox*, 32> chb{};  // chb[n] is control register bit n, objectName "chb<n>"
    QLineEdit *Edit1 = nullptr, *edRefCLK = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QRadioButton *rbMOSE0 = nullptr, *rbMOSE1 = nullptr, *rbMOSE2 = nullptr, *rbMOSE3 = nullptr, *rbMOSE4 = nullptr;
    // DDS Control tab: direct register panel
    QGroupBox* GroupBox3 = nullptr;
    QLabel* Label60 = nullptr;
    QLineEdit* edIntValue = nullptr;
    QToolButton *btnTPhase1 = nullptr, *btnTPhase2 = nullptr, *btnTFreq1 = nullptr, *btnTFreq2 = nullptr,
                *btnTDelta = nullptr, *btnTRampClock = nullptr, *btnTRampRate = nullptr, *btnTQDAC = nullptr,
                *btnTAmplI = nullptr, *btnTAmplQ = nullptr;
    QCheckBox* chkReleOn2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    // Config tab
    QLabel* Label1 = nullptr;
    QLineEdit* edCom = nullptr;
    QToolButton* btnReset = nullptr;
    // At the bench
    QWidget* pnBody = nullptr;         // pages and right column, scrolled when the screen is small
    QScrollArea* sbBody = nullptr;
    // Status bar at the bottom
    QFrame* pnStatus = nullptr;
    QLabel* lbPortStatus = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Layout builders, one per area of the window.
    void BuildTopBar();
    void BuildRightColumn();
    void BuildGeneratorTab();
    void BuildControlTab();   // control register editor and direct register panel
    void BuildConfigTab();
    void BuildStatusBar();
    void ConnectPortChoice();
    void ConnectControlTab();
    void ConnectRunControl();
    void CreatePages();      // pgMain and its three tab sheets
    void ArrangeWindow();    // top bar, right column and pages fill the client area
    void ConnectHandlers();  // the window's own handlers (keypad included)
    void ConnectKeypad();
    void CreateFrames();
    TvGenerator* FrameOf(std::int32_t kind) const;  // frame of value kinds 1-5, else null

    // One direct-register write: bound the value, log it, hand it to the setter
    // when the register holds it.
    void WriteDirectRegister(QToolButton* button, uAD9854::TCommand command,
                             const std::function<void(std::int32_t)>& setter);
    void SelectValue(std::int32_t kind, QToolButton* button, bool clearsEntry);
    void SetModeBoxes(bool mode2, bool mode1, bool mode0);
    // Runs one output loop with the lamp green, counted in loopDepth_.
    void RunOutputLoop(const std::function<void()>& loop);
    void HandOnHeldInputAfterLoops();
    // What the status line says in front about RUN; empty clears it.
    void ShowRunNote(std::string note);
    // A close asked for while a loop runs: store, then STOP; the window
    // closes when the outermost loop has returned.
    void CloseWhileRunning();
    // The direct-register write of one row of the register button table.
    void WriteDirectRegisterOf(QToolButton* TfrmAD9854::*button);
    void AppendLogLine(const QString& line);


    // The hooks hold this window: once it has filled them, they are emptied
    // when it goes, so a frame sent later (another window, a test, the exit
    // path) never calls into a destroyed object.
    struct THookRelease {
        bool Armed = false;
        ~THookRelease()
        {
            if (Armed)
                uFnc::ResetHooks();
        }
    };
    THookRelease hooks_;

    QTimer* statusRefresh_ = nullptr;  // one coalesced refresh of the status line after frames
    TScreenFit* screenFit_ = nullptr;

    bool shown_ = false;
    int wheelRemainder_ = 0;     // wheel delta not yet a whole notch
    int loopDepth_ = 0;          // output loops running inside RUN/STOP handlers
    bool closePending_ = false;  // a close came while a loop ran
    bool closeRequested_ = false;  // a close request waits for its turn behind the held input
    bool closeBySignal_ = false;   // nobody to ask when the settings cannot be stored
    bool closeDecided_ = false;    // a failure to store was told, and the close goes on
    std::string runNote_;          // why RUN outputs nothing, in front of the status line
    bool relayKnown_ = false;      // a relay frame went out since RUN: the board knows RelayState
};
