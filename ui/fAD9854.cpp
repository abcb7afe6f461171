// The main window: layout, start-up, tabs, settings and shut-down.
#include "ui/fAD9854.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <exception>
#include <iostream>
#include <stdexcept>

#include "logic/uAD9854.h"
#include "logic/uCfg.h"
#include "logic/uFnc.h"
#include "logic/uInstance.h"
#include "platform/ErrorDisplay.h"
#include "platform/MessageLoop.h"
#include "platform/ProfileFile.h"
#include "platform/StrToInt.h"
#include "ui/BenchKeys.h"
#include "ui/DesignScale.h"
#include "ui/Hints.h"
#include "ui/PortChoice.h"
#include "ui/PortStatus.h"
#include "ui/PresetPanel.h"
#include "ui/RemoteControl.h"
#include "ui/RemotePanel.h"
#include "ui/ScreenFit.h"
#include "ui/Shape.h"
#include "ui/SweepPanel.h"
#include "ui/SweepPlot.h"
#include "ui/WindowParts.h"

using namespace windowparts;

namespace {

const QColor kRunGreen(0, 128, 0);
const QColor kStopRed(255, 0, 0);
const QColor kGreyText(128, 128, 128);

// Room beside the sweep values for the plot of one pass and the progress: the
// window grows by this much, and the Sweep mode panel also takes the 90 px
// that were free beside it.
constexpr int SweepWindowExtraWidth = 150;
constexpr int SweepPanelExtraWidth = SweepWindowExtraWidth + 90;

// Each digit-wheel frame, its host panel and what it shows; in creation order.
struct FrameHost {
    const char* name;
    TvGenerator* TfrmAD9854::*frame;
    QFrame* TfrmAD9854::*host;
    TFrameKind kind;
};
constexpr FrameHost kFrameHosts[] = {
    {"vgFreqStart", &TfrmAD9854::vgFreqStart, &TfrmAD9854::pnGenFR, fkFreqStart},
    {"vgAmplI", &TfrmAD9854::vgAmplI, &TfrmAD9854::pnAmpI, fkAmplI},
    {"vgAmplQ", &TfrmAD9854::vgAmplQ, &TfrmAD9854::pnAmpQ, fkAmplQ},
    {"vgFreqStop", &TfrmAD9854::vgFreqStop, &TfrmAD9854::pnSweeoStopFR, fkFreqStop},
    {"vgFreqStep", &TfrmAD9854::vgFreqStep, &TfrmAD9854::pnSeepStep, fkFreqStep},
};

// Settings entries of the generator values, in load and save order.
struct StoredValue {
    std::uint32_t entry;
    std::int32_t kind;
};
constexpr StoredValue kStoredValues[] = {
    {uCfg::FreqStartEntry, uFnc::vkFreqStart}, {uCfg::AmplIEntry, uFnc::vkAmplI},
    {uCfg::AmplQEntry, uFnc::vkAmplQ},         {uCfg::FreqStopEntry, uFnc::vkFreqStop},
    {uCfg::FreqStepEntry, uFnc::vkFreqStep},   {uCfg::StepSleepEntry, uFnc::vkStepSleep},
};

} // namespace

std::int32_t FreshGeneratorValue(std::int32_t kind)
{
    std::int32_t value = 0;
    for (const StoredValue& stored : kStoredValues)
        if (stored.kind == kind)
            platform::TryStrToInt(uCfg::SettingDefault(stored.entry), value);
    // The amplitudes' default (4096) is beyond what the keypad stores.
    return std::clamp(value, 0, uFnc::MaxValueOf(kind));
}

namespace {

QFont BoldFont()
{
    QFont font = design::BaseFont();
    font.setBold(true);
    return font;
}

// Under the pointer, what has something to scroll (the sweep list, the log,
// the pages on a screen too low for them) takes the wheel itself. The keypad
// column, where the wheel is said to change the value, and everything else
// leave it to step the value.
bool ScrollsUnderPointer(const QWidget* window, const QWidget* keypad, const QWheelEvent& wheel)
{
    const QPoint at = window->mapFromGlobal(wheel.globalPosition()).toPoint();
    for (const QWidget* under = window->childAt(at); under != nullptr && under != window;
         under = under->parentWidget()) {
        if (under == keypad)
            return false;
        const auto* area = qobject_cast<const QAbstractScrollArea*>(under);
        if (area != nullptr && area->verticalScrollBar()->maximum() > area->verticalScrollBar()->minimum())
            return true;
    }
    return false;
}

} // namespace

TfrmAD9854::TfrmAD9854(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmAD9854");
    setWindowTitle(QString::fromStdString(uInstance::WindowTitle("DDS AD9854 generator ")));
    setFont(design::BaseFont());
    // Designed 885 wide; the sweep plot and progress widen the Sweep mode panel.
    resize(design::Px(885 + SweepWindowExtraWidth), design::Px(624));
    move(221, 229);

    CreatePages();
    BuildTopBar();
    BuildRightColumn();
    BuildGeneratorTab();
    BuildControlTab();
    BuildConfigTab();
    SweepPanel = new TSweepPanel(*this);
    BuildStatusBar();
    Hints = new THints(*this);
    Keys = new TBenchKeys(*this);
    Presets = new TPresetPanel(*this);
    ArrangeWindow();

    ConnectHandlers();
    ConnectControlTab();
    ConnectRunControl();
    ConnectPortChoice();
    SweepPanel->Connect();
    Hints->SetHints();
    // The layout settles the window's minimum size before a native window
    // exists: settled at the show, it would be handed to a platform that may
    // not take it (the headless panel's offscreen one says so at every start).
    ensurePolished();
    layout()->activate();
    screenFit_ = new TScreenFit(this, sbBody);
    screenFit_->Fit();
    qApp->installEventFilter(this);
}

TfrmAD9854::~TfrmAD9854()
{
    qApp->removeEventFilter(this);
    FormDestroy();
}

// ---- Layout -----------------------------------------------------------------

void TfrmAD9854::CreatePages()
{
    pgMain = new QTabWidget(this);
    pgMain->setObjectName("pgMain");
    const struct { QWidget* TfrmAD9854::*sheet; const char* name; const char* caption; } pages[] = {
        {&TfrmAD9854::tsGEN, "tsGEN", "Generator"},
        {&TfrmAD9854::tsControl, "tsControl", "DDS Control"},
        {&TfrmAD9854::tsCFG, "tsCFG", "Config"},
    };
    for (const auto& page : pages) {
        QWidget* sheet = new QWidget;
        sheet->setObjectName(page.name);
        pgMain->addTab(sheet, page.caption);
        this->*page.sheet = sheet;
    }
    pgMain->setCurrentWidget(tsGEN);
}

void TfrmAD9854::BuildTopBar()
{
    Panel2 = NewPanel(this, "Panel2", Bevel::Raised);

    shSweep = new TShape(Panel2);
    shSweep->setObjectName("shSweep");
    shSweep->SetBrushColor(kStopRed);
    design::Place(shSweep, 7, 12, 17, 17);

    pnONOFF = NewPanel(Panel2, "pnONOFF", Bevel::None);
    pnONOFF->setFixedWidth(design::Px(184));
    auto* bar = new QHBoxLayout(Panel2);  // lays out inside the bevel already
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    bar->addStretch(1);
    bar->addWidget(pnONOFF);

    rbRun = NewControl<QRadioButton>(pnONOFF, "rbRun", "RUN", {6, 10, 53, 17});
    rbStop = NewControl<QRadioButton>(pnONOFF, "rbStop", "STOP", {62, 10, 64, 17});
    rbStop->setChecked(true);
    const struct { QRadioButton* button; QColor colour; } selectors[] = {{rbRun, kRunGreen}, {rbStop, kStopRed}};
    for (const auto& selector : selectors) {
        selector.button->setFont(BoldFont());
        SetTextColour(selector.button, QPalette::WindowText, selector.colour);
    }
}

void TfrmAD9854::BuildGeneratorTab()
{
    pnGen = NewPanel(tsGEN, "pnGen", Bevel::Framed, {16, 9, 397, 305});
    Panel6 = NewPanel(pnGen, "Panel6", Bevel::None, {2, 2, 111, 301});  // aligned left inside the bevel
    btnGFreq = NewSpeedButton(Panel6, "btnGFreq", "Freq. (start)", {12, 36, 83, 35});
    btnAmplitudeI = NewSpeedButton(Panel6, "btnAmplitudeI", "Ampitude I", {12, 127, 83, 35});
    btnAmplitudeQ = NewSpeedButton(Panel6, "btnAmplitudeQ", "Ampitude Q", {12, 227, 83, 35});
    btnAmplitudeI->setEnabled(false);
    btnAmplitudeQ->setEnabled(false);
    pnGenFR = NewPanel(pnGen, "pnGenFR", Bevel::None, {113, 2, 281, 100});
    pnAmpI = NewPanel(pnGen, "pnAmpI", Bevel::None, {113, 102, 281, 101});
    pnAmpQ = NewPanel(pnGen, "pnAmpQ", Bevel::None, {113, 203, 281, 100});

    GroupBox2 = NewControl<QGroupBox>(tsGEN, "GroupBox2", "Output signal", {418, 5, 183, 308});
    rbOutSimple = NewControl<QRadioButton>(GroupBox2, "rbOutSimple", "Simple output", {22, 34, 107, 17});
    rbOutQuadreture = NewControl<QRadioButton>(GroupBox2, "rbOutQuadreture", "Quadrature", {22, 53, 75, 17});
    rbOutQuadreture->setChecked(true);
    chkAMP = NewControl<QCheckBox>(GroupBox2, "chkAMP", "Amplitude contorl", {22, 75, 112, 17});
    chkSweepMode = NewControl<QCheckBox>(GroupBox2, "chkSweepMode", "Sweep mode ON", {22, 98, 112, 17});
    chkReleOn = NewControl<QCheckBox>(GroupBox2, "chkReleOn", "NF Amplifier ON ( auto ch. )", {22, 277, 156, 17});
    SetTextColour(chkReleOn, QPalette::WindowText, kGreyText);

    Label80 = NewLabel(tsGEN, "Label80", "Sweep mode", 20, 327);
    Panel9 = NewPanel(tsGEN, "Panel9", Bevel::Framed, {17, 344, 584 + SweepPanelExtraWidth, 204});
    Panel13 = NewPanel(Panel9, "Panel13", Bevel::None, {2, 2, 111, 200});  // aligned left inside the bevel
    btnStopFR = NewSpeedButton(Panel13, "btnStopFR", "Freq. ( stop )", {13, 25, 83, 35});
    btnStep = NewSpeedButton(Panel13, "btnStep", "Freq. step", {13, 125, 83, 35});
    pnSweeoStopFR = NewPanel(Panel9, "pnSweeoStopFR", Bevel::None, {114, 2, 281, 99});
    pnSeepStep = NewPanel(Panel9, "pnSeepStep", Bevel::None, {114, 102, 281, 99});
    btnSleep = NewSpeedButton(Panel9, "btnSleep", "Step sleep time", {419, 84, 94, 35});
    for (QToolButton* button : {btnStopFR, btnStep, btnSleep})
        button->setEnabled(false);
    edSleep = new QLineEdit("0", Panel9);
    edSleep->setObjectName("edSleep");
    edSleep->setReadOnly(true);
    design::Place(edSleep, 422, 127, 70, 21);
    Label82 = NewLabel(Panel9, "Label82", "ms", 500, 130);
    btnSleepC = NewSpeedButton(Panel9, "btnSleepC", "C", {526, 118, 17, 15});
    btnSleepM = NewSpeedButton(Panel9, "btnSleepM", "M", {526, 136, 17, 15});
}

void TfrmAD9854::BuildConfigTab()
{
    Label1 = NewLabel(tsCFG, "Label1", "COM PORT", 27, 19);
    edCom = new QLineEdit("5", tsCFG);
    edCom->setObjectName("edCom");
    design::Place(edCom, 93, 15, 41, 21);
    btnReset = NewSpeedButton(tsCFG, "btnReset", "RESET AD9854", {28, 56, 133, 33});
    btnReset->setVisible(false);
    PortChoice = new TPortChoice(*this);
    RemotePanel = new TRemotePanel(*this);
}

void TfrmAD9854::ArrangeWindow()
{
    Panel2->setFixedHeight(design::Px(40));
    // However narrow the window is made, the lamp and the selector keep apart.
    Panel2->setMinimumWidth(design::Px(7 + 17 + 8 + 184));
    Panel1->setFixedWidth(design::Px(178));
    auto* client = new QVBoxLayout(this);
    client->setContentsMargins(0, 0, 0, 0);
    client->setSpacing(0);
    client->addWidget(Panel2);
    // The pages and the right column scroll when the screen is smaller than
    // the design; on a larger one the pages take up the change.
    pnBody = new QWidget;
    pnBody->setObjectName("pnBody");
    pnBody->setMinimumSize(design::Px(885 + SweepWindowExtraWidth), design::Px(624) - design::Px(40));
    auto* body = new QHBoxLayout(pnBody);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(pgMain, 1);
    body->addWidget(Panel1);
    sbBody = new QScrollArea(this);
    sbBody->setObjectName("sbBody");
    sbBody->setFrameShape(QFrame::NoFrame);
    sbBody->setWidgetResizable(true);
    sbBody->setWidget(pnBody);
    client->addWidget(sbBody, 1);
    // The status bar adds to the designed client area, so the areas above it
    // keep their designed size.
    client->addWidget(pnStatus);
    resize(width(), height() + pnStatus->height());
}

void TfrmAD9854::ConnectHandlers()
{
    ConnectKeypad();
    const struct { QAbstractButton* button; void (TfrmAD9854::*click)(); } clicks[] = {
        {btnGFreq, &TfrmAD9854::btnGFreqClick},
        {btnAmplitudeI, &TfrmAD9854::btnAmplitudeIClick},
        {btnAmplitudeQ, &TfrmAD9854::btnAmplitudeQClick},
        {btnStopFR, &TfrmAD9854::btnStopFRClick},
        {btnStep, &TfrmAD9854::btnStepClick},
        {btnSleep, &TfrmAD9854::btnSleepClick},
        {btnSleepC, &TfrmAD9854::btnSleepCClick},
        {btnSleepM, &TfrmAD9854::btnSleepMClick},
        {btnReset, &TfrmAD9854::btnResetClick},
    };
    for (const auto& click : clicks)
        ConnectClick(click.button, this, click.click);
    ConnectToggle(chkAMP, this, &TfrmAD9854::chkAMPClick);
    ConnectToggle(chkSweepMode, this, &TfrmAD9854::chkSweepModeClick);
    connect(pgMain, &QTabWidget::currentChanged, this,
            [this] { platform::RunGuarded([this] { pgMainChange(); }); });
}

// ---- Window life --------------------------------------------------------------

void TfrmAD9854::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!shown_)
        platform::RunGuarded([this] { FormShow(); });
}

void TfrmAD9854::FormShow()
{
    // The window is set up once, on its first show; hiding and showing it
    // again changes nothing.
    if (shown_)
        return;
    shown_ = true;
    hooks_.Armed = true;
    QLocale::setDefault(QLocale::c());
    uFnc::OnNeedPort = [this] { OpenConfiguredPort(); };
    uFnc::OnEntryChanged = [this](std::int32_t kind) { ShowEntryText(kind); };
    uFnc::OnValueStored = [](std::int32_t) {};
    uFnc::OnRunFrequency = [](std::int64_t) {};
    {
        const QSignalBlocker quiet(pgMain);  // selecting a page by code runs no change handler
        pgMain->setCurrentWidget(tsGEN);
    }
    pgMainChange();
    LoadSettings();

    auto* column = new QGridLayout(Panel1);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(pnControl2, 0, 0);
    column->addWidget(pnKeyboard, 0, 0);

    CreateFrames();
    // The dwell box shows the dwell the sweep will use, as the frames do their values.
    edSleep->setText(QString::number(uFnc::GeneratorValues.StepSleep));
    uAD9854::OnFreq1Write = [this] { RelayAutoSwitch(); };
    uFnc::OnQueryRun = [this](bool& running) { ReportRunState(running); };
    uFnc::OnShowValue = [this](std::int32_t kind, std::int32_t value) { ShowStoredValue(kind, value); };
    Presets->LoadBoxSettings();
    btnGFreqClick();
    Presets->StartHistory.Note(uFnc::GeneratorValues.FreqStart);
    Presets->FillPresetNames();
    // Frames can come faster than a person reads: each one only asks for a
    // refresh, and the refreshes that pile up make one.
    uFnc::OnTransportStatus = [this] {
        RemotePanel->Remote()->NoteTransport();
        if (!statusRefresh_->isActive())
            statusRefresh_->start();
    };
    PortChoice->ShowComDevice();
    ShowRunNote(OutOfRangeNote());
    RemotePanel->Start();
    // The keys work at once: the focus starts outside every text field.
    setFocus(Qt::OtherFocusReason);
}

void TfrmAD9854::CreateFrames()
{
    for (const FrameHost& entry : kFrameHosts) {
        QFrame* host = this->*entry.host;
        auto* frame = new TvGenerator();
        frame->setObjectName(entry.name);
        frame->setParent(host);
        auto* fill = new QVBoxLayout(host);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->setSizeConstraint(QLayout::SetNoConstraint);
        fill->addWidget(frame);
        frame->show();
        frame->Kind = entry.kind;
        if (entry.kind == fkFreqStart)
            frame->OnStartChange = [this](std::int32_t& value) {
                CheckSweepStart(value);
                Presets->StartHistory.Note(value);
                Presets->lbPresetInfo->clear();
            };
        frame->OnValueStored = [this] { SweepPanel->pbSweepPlot->Refresh(); };
        frame->Init();
        // What the user sees is what RUN sends, and a digit step starts from it.
        frame->ShowLoadedValue(uFnc::GeneratorValues[ValueKindOf(entry.kind)]);
        this->*entry.frame = frame;
    }
}

TvGenerator* TfrmAD9854::FrameOf(std::int32_t kind) const
{
    for (const FrameHost& entry : kFrameHosts)
        if (ValueKindOf(entry.kind) == kind)
            return this->*entry.frame;
    return nullptr;
}

void TfrmAD9854::closeEvent(QCloseEvent* event)
{
    event->ignore();
    if (loopDepth_ > 0) {
        // A loop runs inside a RUN or STOP handler and holds the input back
        // during its waits, where a question could not be answered: the
        // request is handled where the input is, and acts as STOP there.
        if (!closeRequested_) {
            closeRequested_ = true;
            platform::PostAsInput([this] { platform::RunGuarded([this] { CloseWhileRunning(); }); });
        }
        return;
    }
    if (FormClose())
        event->accept();
}

bool TfrmAD9854::FormClose()
{
    const std::string failure = SaveSettings();
    if (failure.empty() || closeDecided_)
        return true;  // stored, or told once already
    closeDecided_ = true;
    if (closeBySignal_) {
        // Nobody may be there to answer; the values are lost, but not silently.
        std::cerr << "ad9854: settings not stored: " << failure << std::endl;
        return true;
    }
    closeDecided_ = platform::AskCloseAnyway("The settings could not be stored.\n\n" + failure +
                                             "\n\nClose anyway and lose the changed values, or stay?");
    return closeDecided_;
}

void TfrmAD9854::CloseOnSignal()
{
    closeBySignal_ = true;
    close();
}

void TfrmAD9854::CloseWhileRunning()
{
    closeRequested_ = false;
    if (loopDepth_ == 0) {
        close();  // the loops ended meanwhile: an ordinary close
        return;
    }
    // Stored at once, as at every close; the values the held input still
    // changes are stored again when the window closes.
    if (!FormClose())
        return;  // the user stays: the output goes on
    closePending_ = true;
    windowparts::SetCheckedByCode(rbStop, true, this, &TfrmAD9854::rbStopClick);
}

void TfrmAD9854::FormDestroy()
{
    for (const FrameHost& entry : kFrameHosts) {
        TvGenerator*& frame = this->*entry.frame;
        if (frame == nullptr)
            continue;
        frame->setParent(nullptr);
        delete frame;
        frame = nullptr;
    }
}

// ---- Tabs and Generator tab boxes ----------------------------------------------

void TfrmAD9854::pgMainChange()
{
    QWidget* page = pgMain->currentWidget();
    if (page == tsGEN) {
        uFnc::PageMode = uFnc::pmGenerator;
        uFnc::SelectedKind = uFnc::vkFreqStart;
        pnKeyboard->setVisible(true);
        pnControl2->setVisible(false);
        pnONOFF->setVisible(true);
        shSweep->setVisible(true);
    } else if (page == tsControl) {
        uFnc::PageMode = uFnc::pmControl;
        pnKeyboard->setVisible(false);
        pnControl2->setVisible(true);
    } else {
        uFnc::PageMode = uFnc::pmConfig;
        pnKeyboard->setVisible(false);
        pnControl2->setVisible(false);
        pnONOFF->setVisible(false);
        shSweep->setVisible(false);
    }
}

void TfrmAD9854::chkAMPClick()
{
    const bool on = chkAMP->isChecked();
    btnAmplitudeI->setEnabled(on);
    btnAmplitudeQ->setEnabled(on);
    // RUN writes the keying bit and the amplitudes once, as it starts.
    if (rbRun->isChecked())
        ShowRunNote(std::string("Amplitude control ") + (on ? "ticked" : "cleared") +
                    ": it takes effect at the next RUN (STOP, then RUN)");
}

void TfrmAD9854::chkSweepModeClick()
{
    ShowSweepMode();
    btnStopFRClick();
}

void TfrmAD9854::ShowSweepMode()
{
    const bool on = chkSweepMode->isChecked();
    for (QToolButton* button : {btnStopFR, btnStep, btnSleep})
        button->setEnabled(on);
    SweepPanel->ShowSweepKind();  // a list sweep has no stop and step values
}

void TfrmAD9854::btnResetClick()
{
    uAD9854::ResetDevice();
}

void TfrmAD9854::OpenConfiguredPort()
{
    const std::string text = edCom->text().toStdString();
    std::int32_t number = 0;
    if (!platform::TryStrToInt(text, number))
        throw std::runtime_error(portstatus::ComTextError(text));
    uFnc::OpenPort(static_cast<std::uint8_t>(number & 0xFF));
}

// ---- Settings -------------------------------------------------------------------

void TfrmAD9854::LoadSettings()
{
    // A file that cannot be read as settings (a FIFO, a device, a huge file)
    // reads as the defaults: said once, after start-up.
    const std::string file = uCfg::SettingsFilePath();
    if (const std::string problem = platform::ProfileFileProblem(file); !problem.empty())
        QTimer::singleShot(0, this, [file, problem] {
            platform::ShowError("Settings file " + file + " not read: " + problem +
                                ". The defaults are used and the file is not replaced.");
        });
    std::string text;
    uCfg::ReadSetting(uCfg::ComPortEntry, text);
    edCom->setText(QString::fromStdString(text));
    for (const StoredValue& stored : kStoredValues) {
        text.clear();
        uCfg::ReadSetting(stored.entry, text);
        std::int32_t value = 0;
        if (platform::TryStrToInt(text, value))
            uFnc::GeneratorValues[stored.kind] = value;
    }
    SweepPanel->LoadSettings();
}

std::string TfrmAD9854::OutOfRangeNote() const
{
    std::string note;
    for (const StoredValue& stored : kStoredValues) {
        const std::int32_t value = uFnc::GeneratorValues[stored.kind];
        const std::string effect = uFnc::OutOfRangeEffect(stored.kind, value);
        // The designed defaults (amplitudes of 4096) go out as designed, unremarked.
        if (effect.empty() || std::to_string(value) == uCfg::SettingDefault(stored.entry))
            continue;
        note += (note.empty() ? "" : "; ") + uCfg::SettingKey(stored.entry) + "=" + std::to_string(value) +
                " is out of range (0 ... " + std::to_string(uFnc::MaxValueOf(stored.kind)) + "): " + effect;
    }
    return note;
}

std::string TfrmAD9854::SaveSettings()
{
    try {
        uCfg::WriteSetting(uCfg::ComPortEntry, edCom->text().toStdString());
        for (const StoredValue& stored : kStoredValues)
            uCfg::WriteSetting(stored.entry, std::to_string(uFnc::GeneratorValues[stored.kind]));
        Presets->SaveBoxSettings();
        SweepPanel->SaveSettings();
    } catch (const platform::EProfileWriteError& error) {
        // What was written before the failure stays stored.
        return error.Reason().empty() ? error.what() : std::string(error.what()) + ": " + error.Reason();
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

// ---- Mouse wheel -----------------------------------------------------------------

bool TfrmAD9854::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == SweepPanel->edSweepList && event->type() == QEvent::FocusOut) {
        platform::RunGuarded([this] { SweepPanel->TakeSweepList(true); });
        return false;
    }
    if (event->type() != QEvent::Wheel && event->type() != QEvent::KeyPress)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != this)
        return false;
    if (event->type() == QEvent::KeyPress) {
        // A key whose handler failed was still the handler's: said once, and
        // not passed on to every parent widget to fail again.
        bool handled = true;
        platform::RunGuarded([&] { handled = Keys->KeyPress(watched, static_cast<const QKeyEvent&>(*event)); });
        return handled;
    }
    const auto& wheel = static_cast<const QWheelEvent&>(*event);
    if (ScrollsUnderPointer(this, Panel1, wheel))
        return false;
    // Only vertical turns are wheel messages; a sideways or phase-only event
    // (touchpads) steps nothing. Either way the event stops here, so no
    // control (the tab bar included) acts on it and it is never counted twice.
    const int delta = wheel.angleDelta().y();
    if (delta != 0)
        platform::RunGuarded([&] { MouseWheel(delta); });
    return true;
}
