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
#include "logic/uHistory.h"
#include "logic/uPresets.h"
#include "ui/vGen.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QMessageBox;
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
class TRampControl;
class TRemoteControl;
class TScreenFit;
class TSweepPlot;
class TSweepProgressView;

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

    // ---- Sweep kinds, list, progress and plot ------------------------------
    void cbSweepKindChange();
    void edSweepPointsChange();
    void cbSweepDirectionChange();
    void edSweepListChange();
    // Shows what the list editor holds; take: make it the list in use when every line is good.
    void TakeSweepList(bool take);
    void btnSweepListLoadClick();
    void btnSweepListSaveClick();
    void chkRelayOnChangeClick();
    // Takes the list in the file when every line is good; the list line
    // below the editor says what became of it. True when taken.
    bool LoadSweepList(const QString& path);
    bool SaveSweepList(const QString& path);
    // Shows the controls of the chosen kind and redraws the plot.
    void ShowSweepKind();
    void LoadSweepSettings();
    void SaveSweepSettings();
    // Why RUN cannot start the chosen sweep; empty when it can.
    std::string SweepRefusal() const;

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
    void ShowComDevice();
    void btnRefreshPortsClick();
    void cbSerialPortsSelect(int index);

    // ---- Remote control (SCPI over TCP) ----------------------------------
    // Stores a generator value as the keypad does and shows it in its frame
    // (or edSleep); a running loop picks it up.
    void StoreValue(std::int32_t kind, std::int32_t value);
    void ShowRemoteState();
    void chkRemoteClick();
    void btnRemoteApplyClick();
    TRemoteControl* Remote() const { return remote_; }
    TRampControl* Ramp() const { return ramp_; }
    // ---- At the bench: keyboard, Go to, presets, history -------------------
    // The panel's keys (listed by KeyList); false for a key that is not one.
    bool BenchKeyPress(QObject* target, const QKeyEvent& key);
    static QString KeyList();
    void ShowKeyList();
    void GoToClick();  // Return in edGoTo: the text through the keypad
    // Slots 1-9 (Ctrl+n, Ctrl+Shift+n; the remote *RCL n / *SAV n call these).
    // RecallSlot is false for an empty slot or n outside 1-9, and changes nothing
    // then; StoreSlot throws std::out_of_range for such an n, and
    // platform::EProfileWriteError when the file cannot be written.
    bool RecallSlot(int n);
    void StoreSlot(int n);
    void btnPresetSaveClick();
    void btnPresetLoadClick();
    void btnPresetDeleteClick();
    uPresets::TPreset CurrentPreset() const;
    void ApplyPreset(const uPresets::TPreset& preset);
    // Sets a value as a keypad unit key stores it: limited, shown, and for the
    // start frequency noted in the history.
    void SetValueAsKeypad(std::int32_t kind, std::int64_t value);
    void HistoryBack();
    void HistoryForward();
    // The Generator tab's boxes in the settings file; loading sends nothing.
    void LoadBoxSettings();
    void SaveBoxSettings();
    void ShowEntryHint();
    uHistory::THistory StartHistory;  // start frequencies set by any path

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
    // Sweep mode panel: kind, points, direction, list editor, plot, progress
    QLabel *lbSweepKind = nullptr, *lbSweepPoints = nullptr, *lbSweepDirection = nullptr;
    QComboBox *cbSweepKind = nullptr, *cbSweepDirection = nullptr;  // item data: TSweepKind, TSweepDirection
    QSpinBox* edSweepPoints = nullptr;
    QFrame* pnSweepList = nullptr;  // in place of the stop and step frames for a list sweep
    QPlainTextEdit* edSweepList = nullptr;
    QToolButton *btnSweepListLoad = nullptr, *btnSweepListSave = nullptr;
    QLabel* lbSweepList = nullptr;
    TSweepPlot* pbSweepPlot = nullptr;
    TSweepProgressView* pnSweepProgress = nullptr;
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
    QLabel* lbComDevice = nullptr;     // the device the COM number stands for
    QLabel* lbSerialPorts = nullptr;
    QComboBox* cbSerialPorts = nullptr;  // the system's serial ports; item data is the device path
    QToolButton* btnRefreshPorts = nullptr;
    QGroupBox* gbRemote = nullptr;
    QCheckBox* chkRemote = nullptr;
    QLabel* lbRemotePort = nullptr;
    QLineEdit* edRemotePort = nullptr;
    QToolButton* btnRemoteApply = nullptr;
    QLabel* lbRemoteState = nullptr;
    QLabel* lbRemoteWarning = nullptr;
    // At the bench
    QWidget* pnBody = nullptr;         // pages and right column, scrolled when the screen is small
    QScrollArea* sbBody = nullptr;
    QLabel* lbEntryHint = nullptr;     // what the unit keys would do with the entry
    QLabel* lbGoTo = nullptr;
    QLineEdit* edGoTo = nullptr;
    QGroupBox* gbPresets = nullptr;
    QComboBox* cbPresets = nullptr;    // named presets; its text names the one to save
    QToolButton *btnPresetSave = nullptr, *btnPresetLoad = nullptr, *btnPresetDelete = nullptr;
    QLabel* lbPresetInfo = nullptr;    // what the last slot or preset action did
    QMessageBox* dlgKeys = nullptr;    // F1
    QCheckBox* chkRelayOnChange = nullptr;  // relay frame only when the relay changes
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
    void BuildPortChoice();  // the device line and the serial port list of the Config tab
    void BuildStatusBar();
    void BuildRemoteConfig();  // the remote control group of the Config tab
    void StartRemote();
    void BuildBenchControls();  // Go to field, entry hint, presets panel
    void ConnectBench();
    void SetHints();            // tooltips of every control
    void FillPresetNames();
    void UnitKeyOfKeyboard(std::int32_t setKey);  // n, kn or Mn with the typed sign
    void BuildSweepControls();  // the sweep kinds, list, plot and progress in the Sweep mode panel
    void ConnectSweepControls();
    void RunSweepShown();       // RunSweep with the progress display following it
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

    void FillSerialPorts();
    void SelectListedDevice(const std::string& device);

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
    TRemoteControl* remote_ = nullptr;
    TRampControl* ramp_ = nullptr; // the ramp in the chip, a sweep kind of its own
    TScreenFit* screenFit_ = nullptr;

    bool shown_ = false;
    int wheelRemainder_ = 0;     // wheel delta not yet a whole notch
    int loopDepth_ = 0;          // output loops running inside RUN/STOP handlers
    bool closePending_ = false;  // a close came while a loop ran
    bool closeRequested_ = false;  // a close request waits for its turn behind the held input
    bool closeBySignal_ = false;   // nobody to ask when the settings cannot be stored
    bool closeDecided_ = false;    // a failure to store was told, and the close goes on
    std::string runNote_;          // why RUN outputs nothing, in front of the status line
    char pendingSign_ = 0;       // '+' or '-' typed for the next unit key of the keyboard
    bool relayKnown_ = false;      // a relay frame went out since RUN: the board knows RelayState
};
