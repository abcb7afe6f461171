/*
 * Builds the sweep controls into the window's existing frames, connects their signals, and keeps
 * the shared uSweep::SweepSettings in step with them. Each handler writes its control's value into
 * SweepSettings and then calls the plot's Refresh, which reads those settings back. The list
 * editor's text goes through uSweepList::ParseList, and only a parse without errors replaces
 * SweepSettings.List; the label below the editor reports what happened. Connect must follow the
 * constructor, since it connects the widgets the constructor creates. LoadSettings sets the kind
 * last, so ShowSweepKind sees every other value already in place.
 */
#include "ui/SweepPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QSpinBox>
#include <QToolButton>

#include <initializer_list>
#include <utility>

#include "logic/uCfg.h"
#include "logic/uFnc.h"
#include "logic/uSweep.h"
#include "logic/uSweepList.h"
#include "platform/ErrorDisplay.h"
#include "platform/StrToInt.h"
#include "ui/RampControl.h"
#include "ui/SweepPlot.h"
#include "ui/SweepProgressView.h"
#include "ui/WindowParts.h"
#include "ui/fAD9854.h"

using namespace windowparts;

namespace {

// A list of 10000 points with comments fits easily; anything bigger (or a
// device, a FIFO) is no list file.
constexpr qint64 MaxListFileBytes = 1 << 20;

// Qt's filter syntax, with entries separated by ";;"; Load and Save both use it, so a saved list
// can be found again by Load.
const char* const ListFileFilter = "Sweep lists (*.txt *.csv);;All files (*)";

QString ToQString(const std::string& text)
{
    return QString::fromStdString(text);
}

// Singular only for exactly one: 1 gives "1 point" and 0 gives "0 points".
QString PointsText(std::size_t count)
{
    return QString::number(count) + (count == 1 ? " point" : " points");
}

// The text of a list file, or why there is none.
std::optional<QByteArray> ReadListFile(const QString& path, QString& reason)
{
    // The checks run from cheapest to dearest, so a missing path, a directory or device, or an
    // oversized file is refused before anything is opened.
    const QFileInfo info(path);
    if (!info.exists()) {
        reason = "no such file";
        return std::nullopt;
    }
    if (!info.isFile()) {
        reason = "not a regular file";
        return std::nullopt;
    }
    // MaxListFileBytes is 1 << 20 = 1048576 bytes, so a file of exactly that size passes.
    if (info.size() > MaxListFileBytes) {
        reason = "larger than 1 MiB";
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
        return std::nullopt;
    }
    // Asking for one byte more than the limit catches a file that holds more than its reported
    // size, while never reading more than limit + 1 bytes.
    QByteArray bytes = file.read(MaxListFileBytes + 1);
    if (bytes.size() > MaxListFileBytes) {
        reason = "larger than 1 MiB";
        return std::nullopt;
    }
    return bytes;
}

// A drop-down list of the right-hand column: its items with their values, at
// the column's place, the given distance from the top.
QComboBox* NewChoice(QWidget* parent, const char* name, std::initializer_list<std::pair<const char*, int>> items,
                     const char* tip, int top)
{
    // Each value is stored as item data, so handlers read currentData() and LoadSettings finds
    // items with findData, never by index. Column x = 466 and size 110 × 21 are fixed.
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    for (const auto& [text, value] : items)
        box->addItem(text, value);
    box->setToolTip(tip);
    design::Place(box, 466, top, 110, 21);
    return box;
}

} // namespace

// ---- Layout ----------------------------------------------------------------------

TSweepPanel::TSweepPanel(TfrmAD9854& window) : QObject(&window), window_(window)
{
    // The panel is a QObject child of the window, and every control built here is parented to
    // Panel9, tsCFG or pnSweepList, so Qt deletes them all with the window.
    QFrame* Panel9 = window.Panel9;
    QWidget* tsCFG = window.tsCFG;
    lbSweepKind = NewLabel(Panel9, "lbSweepKind", "Sweep", 404, 10);
    cbSweepKind = NewChoice(Panel9, "cbSweepKind",
                            {{"Linear", uSweep::skLinear},
                             {"Log", uSweep::skLog},
                             {"List", uSweep::skList},
                             {"Ramp in the chip", uSweep::skRamp}},
                            "How a pass runs: linear (start, stop, step), log (points per pass from start "
                            "to stop), list (the points of the list below) or a ramp the chip runs by itself "
                            "from start to stop and back in steps of the step, far faster than the line",
                            6);

    lbSweepPoints = NewLabel(Panel9, "lbSweepPoints", "Points", 404, 34);
    edSweepPoints = new QSpinBox(Panel9);
    edSweepPoints->setObjectName("edSweepPoints");
    // The spin box clamps to MinLogPoints ... MaxPoints. The initial setValue runs before Connect,
    // so no handler fires for it.
    edSweepPoints->setRange(uSweep::MinLogPoints, uSweep::MaxPoints);
    edSweepPoints->setValue(uSweep::SweepSettings.Points);
    edSweepPoints->setToolTip("Points per pass of a log sweep, start and stop included: 2 ... 10000");
    // Copies the tooltip onto the spin box's inner line edits, so it also shows while the pointer
    // rests over the text field.
    for (QLineEdit* inner : edSweepPoints->findChildren<QLineEdit*>())
        inner->setToolTip(edSweepPoints->toolTip());
    design::Place(edSweepPoints, 466, 30, 110, 21);

    lbSweepDirection = NewLabel(Panel9, "lbSweepDirection", "Direction", 404, 58);
    cbSweepDirection = NewChoice(Panel9, "cbSweepDirection",
                                 {{"Up", uSweep::sdUp}, {"Down", uSweep::sdDown}, {"Up and down", uSweep::sdUpDown}},
                                 "Up, down, or up and down (the turning points are not written twice in a row)", 54);

    // Hidden at first; ShowSweepKind shows it in place of the stop and step frames only for the
    // list kind.
    pnSweepList = NewPanel(Panel9, "pnSweepList", Bevel::None, {114, 2, 281, 198});
    edSweepList = new QPlainTextEdit(pnSweepList);
    edSweepList->setObjectName("edSweepList");
    edSweepList->setPlaceholderText("One point a line: frequency [, dwell]\n125 kHz, 20 ms\n1.5 MHz");
    edSweepList->setToolTip("Units as on the remote interface (Hz, kHz, MHz; ms, s). "
                            "A dwell without a unit is in ms; without a dwell the step sleep time applies. "
                            "# starts a comment. At most 10000 points.");
    design::Place(edSweepList, 0, 0, 281, 140);
    btnSweepListLoad = NewSpeedButton(pnSweepList, "btnSweepListLoad", "Load…", {0, 144, 60, 21});
    btnSweepListSave = NewSpeedButton(pnSweepList, "btnSweepListSave", "Save…", {64, 144, 60, 21});
    btnSweepListLoad->setToolTip("Take the list from a text or CSV file (at most 1 MiB); a file with a bad line "
                                 "is not taken");
    btnSweepListSave->setToolTip("Write the list as it stands in the editor to a file");
    lbSweepList = new QLabel(pnSweepList);
    lbSweepList->setObjectName("lbSweepList");
    lbSweepList->setWordWrap(true);
    lbSweepList->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    design::Place(lbSweepList, 0, 167, 281, 30);
    pnSweepList->setVisible(false);

    pbSweepPlot = new TSweepPlot(Panel9);
    pbSweepPlot->setObjectName("pbSweepPlot");
    design::Place(pbSweepPlot, 590, 6, 226, 132);
    pnSweepProgress = new TSweepProgressView(Panel9);
    pnSweepProgress->setObjectName("pnSweepProgress");
    design::Place(pnSweepProgress, 590, 142, 226, 56);
    // The ramp control builds its own controls into Panel9 and reads the window directly.
    ramp_ = new TRampControl(window, Panel9);

    // Sits on the Config tab rather than in the sweep panel; chkRelayOnChangeClick passes its
    // state to the plot's timing.
    chkRelayOnChange = NewControl<QCheckBox>(tsCFG, "chkRelayOnChange",
                                             "Relay frame only when the relay changes (twice the sweep speed)",
                                             {27, 284, 420, 17});
    chkRelayOnChange->setToolTip("Off: a relay frame goes before every frequency frame while RUN is on. "
                                 "On: only the first one of a RUN and those that change the relay.");
}

void TSweepPanel::Connect()
{
    // Wraps a handler that takes no arguments in a lambda that runs it through
    // platform::RunGuarded. Because the lambda takes no parameters, Qt drops the signal's index,
    // value or text, so one helper serves all four signals.
    const auto guarded = [this](void (TSweepPanel::*handler)()) {
        return [this, handler] { platform::RunGuarded([&] { (this->*handler)(); }); };
    };
    connect(cbSweepKind, &QComboBox::currentIndexChanged, this, guarded(&TSweepPanel::cbSweepKindChange));
    connect(edSweepPoints, &QSpinBox::valueChanged, this, guarded(&TSweepPanel::edSweepPointsChange));
    connect(cbSweepDirection, &QComboBox::currentIndexChanged, this,
            guarded(&TSweepPanel::cbSweepDirectionChange));
    connect(edSweepList, &QPlainTextEdit::textChanged, this, guarded(&TSweepPanel::edSweepListChange));
    // Buttons and the check box are connected through ConnectClick and ConnectToggle rather than
    // through guarded.
    ConnectClick(btnSweepListLoad, this, &TSweepPanel::btnSweepListLoadClick);
    ConnectClick(btnSweepListSave, this, &TSweepPanel::btnSweepListSaveClick);
    ConnectToggle(chkRelayOnChange, this, &TSweepPanel::chkRelayOnChangeClick);
}

// ---- Handlers ----------------------------------------------------------------------

void TSweepPanel::cbSweepKindChange()
{
    // Uses the item data, so reordering the items in NewChoice cannot change which TSweepKind is
    // stored.
    uSweep::SweepSettings.Kind = static_cast<uSweep::TSweepKind>(cbSweepKind->currentData().toInt());
    ShowSweepKind();
}

// No range check is needed, because the spin box keeps its value within its range.
void TSweepPanel::edSweepPointsChange()
{
    uSweep::SweepSettings.Points = edSweepPoints->value();
    pbSweepPlot->Refresh();
}

void TSweepPanel::cbSweepDirectionChange()
{
    uSweep::SweepSettings.Direction = static_cast<uSweep::TSweepDirection>(cbSweepDirection->currentData().toInt());
    pbSweepPlot->Refresh();
}

void TSweepPanel::ShowSweepKind()
{
    const uSweep::TSweepKind kind = uSweep::SweepSettings.Kind;
    const bool list = kind == uSweep::skList;
    const bool ramp = kind == uSweep::skRamp;
    // Only the log kind uses the point count; for the other kinds it stays visible but disabled.
    edSweepPoints->setEnabled(kind == uSweep::skLog);
    // The chip steps at its own pace: no direction and no dwell, its time instead.
    cbSweepDirection->setEnabled(!ramp);
    // Enabled states combine the sweep mode check with the kind. For example, with sweep mode on
    // and kind Ramp, btnSleep is disabled; with sweep mode off, it is disabled whatever the kind.
    window_.btnSleep->setEnabled(window_.chkSweepMode->isChecked() && !ramp);
    ramp_->ShowKind(ramp);
    // A list replaces the stop and step values: its editor takes their place.
    pnSweepList->setVisible(list);
    // For the list kind the stop and step frames are hidden and their buttons disabled, because
    // the list supplies every frequency.
    window_.pnSweeoStopFR->setVisible(!list);
    window_.pnSeepStep->setVisible(!list);
    window_.btnStopFR->setEnabled(window_.chkSweepMode->isChecked() && !list);
    window_.btnStep->setEnabled(window_.chkSweepMode->isChecked() && !list);
    pbSweepPlot->Refresh();
    // Forget does nothing while a sweep runs, so a kind change during a run leaves its figures
    // showing.
    pnSweepProgress->Forget();
}

void TSweepPanel::edSweepListChange()
{
    // What is being typed is taken when the editor is left: "12" on the way
    // to a bad "12 parsecs" must not reach a running sweep. A list set by
    // Load, the settings or a client is taken at once.
    TakeSweepList(!edSweepList->hasFocus());
}

// Four outcomes, tried in this order: good but not taken; good and taken into SweepSettings.List;
// bad text that is only whitespace, which clears the list; or bad text, which keeps the old list.
// For example, typing "12" with the editor focused shows "1 point, taken when you leave the list"
// and changes nothing.
void TSweepPanel::TakeSweepList(bool take)
{
    const std::string text = edSweepList->toPlainText().toStdString();
    const uSweepList::TListParse parse = uSweepList::ParseList(text);
    if (parse.Errors.empty() && !take) {
        lbSweepList->setText(PointsText(parse.Points.size()) + ", taken when you leave the list");
        lbSweepList->setToolTip({});
    } else if (parse.Errors.empty()) {
        uSweep::SweepSettings.List = parse.Points;
        lbSweepList->setText(PointsText(parse.Points.size()));
        lbSweepList->setToolTip({});
    } else if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        uSweep::SweepSettings.List.clear();
        lbSweepList->setText("No points yet");
        lbSweepList->setToolTip({});
    } else {
        // The sweep keeps the last good list until this one is mended.
        const QString summary = ToQString(uSweepList::ErrorSummary(parse.Errors, 1));
        lbSweepList->setText("Not taken: " + summary);
        lbSweepList->setToolTip(ToQString(uSweepList::ErrorSummary(parse.Errors, 20)));
    }
    // Runs in every branch, so the plot always matches what SweepSettings.List now holds.
    pbSweepPlot->Refresh();
}

bool TSweepPanel::LoadSweepList(const QString& path)
{
    QString reason;
    // reason is filled in only on failure, and the label shows it next to the file name.
    const std::optional<QByteArray> bytes = ReadListFile(path, reason);
    const QString name = QFileInfo(path).fileName();
    if (!bytes) {
        lbSweepList->setText(QString("%1 not loaded: %2").arg(name, reason));
        lbSweepList->setToolTip(path);
        return false;
    }
    // The file is parsed here before it reaches the editor, so a bad file leaves both the editor
    // and the list in use as they were.
    const uSweepList::TListParse parse = uSweepList::ParseList(bytes->toStdString());
    if (!parse.Errors.empty()) {
        lbSweepList->setText(
            QString("%1 not loaded: %2").arg(name, ToQString(uSweepList::ErrorSummary(parse.Errors, 1))));
        lbSweepList->setToolTip(ToQString(uSweepList::ErrorSummary(parse.Errors, 20)));
        return false;
    }
    edSweepList->setPlainText(QString::fromUtf8(*bytes));  // takes the list through edSweepListChange
    uSweep::SweepSettings.ListFile = path.toStdString();
    // Replaces the label text that TakeSweepList set during setPlainText, so the file name shows.
    // This line must come after that call.
    lbSweepList->setText(QString("%1 from %2").arg(PointsText(parse.Points.size()), name));
    lbSweepList->setToolTip(path);
    return true;
}

bool TSweepPanel::SaveSweepList(const QString& path)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit. A failed open,
    // a short write or a failed commit leaves any existing file as it was.
    QSaveFile file(path);
    // Saves the editor text as it stands, including a list that has errors or has not been taken
    // yet.
    const QByteArray text = edSweepList->toPlainText().toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        lbSweepList->setText(QString("Not saved to %1: %2").arg(path, file.errorString()));
        return false;
    }
    uSweep::SweepSettings.ListFile = path.toStdString();
    lbSweepList->setText("Saved to " + QFileInfo(path).fileName());
    lbSweepList->setToolTip(path);
    return true;
}

void TSweepPanel::btnSweepListLoadClick()
{
    // The dialog opens at the last list file loaded or saved.
    const QString path = QFileDialog::getOpenFileName(&window_, "Load sweep list",
                                                      ToQString(uSweep::SweepSettings.ListFile), ListFileFilter);
    if (!path.isEmpty())
        LoadSweepList(path);
}

void TSweepPanel::btnSweepListSaveClick()
{
    const QString path = QFileDialog::getSaveFileName(&window_, "Save sweep list",
                                                      ToQString(uSweep::SweepSettings.ListFile), ListFileFilter);
    if (!path.isEmpty())
        SaveSweepList(path);
}

void TSweepPanel::chkRelayOnChangeClick()
{
    // Checked gives 1 frame per step and unchecked gives 2. The plot times each step as that count
    // times one frame.
    pbSweepPlot->SetFramesPerStep(chkRelayOnChange->isChecked() ? 1 : 2);
}

std::string TSweepPanel::SweepRefusal() const
{
    // Outside sweep mode RUN starts no sweep, so there is nothing to refuse.
    if (!window_.chkSweepMode->isChecked())
        return {};
    return uSweep::RefusalOf(uFnc::GeneratorValues, uSweep::SweepSettings);
}

void TSweepPanel::RunSweepShown()
{
    // The ramp runs in the chip through the ramp control, without the progress view following it.
    if (uSweep::SweepSettings.Kind == uSweep::skRamp) {
        ramp_->Run();
        return;
    }
    pnSweepProgress->Follow();
    // The catch stops the progress timer even when RunSweep throws, and then rethrows so the
    // caller still sees the error.
    try {
        uFnc::RunSweep();
    } catch (...) {
        pnSweepProgress->Unfollow();
        throw;
    }
    pnSweepProgress->Unfollow();
}

// ---- Settings ----------------------------------------------------------------------

void TSweepPanel::LoadSettings()
{
    // A file without these entries gives the defaults: the linear sweep upwards.
    std::string text;
    // text is cleared before each read, so an entry that gives nothing is not taken as the value
    // of the entry read before it.
    uCfg::ReadSetting(uCfg::SweepKindEntry, text);
    const uSweep::TSweepKind kind = uSweep::KindFromText(text).value_or(uSweep::skLinear);
    text.clear();
    uCfg::ReadSetting(uCfg::SweepPointsEntry, text);
    std::int32_t points = 0;
    // Text that is not a number leaves the spin box as it was.
    if (platform::TryStrToInt(text, points))
        edSweepPoints->setValue(points);  // within 2 ... 10000
    text.clear();
    uCfg::ReadSetting(uCfg::SweepDirectionEntry, text);
    const auto direction = uSweep::DirectionFromText(text).value_or(uSweep::sdUp);
    cbSweepDirection->setCurrentIndex(cbSweepDirection->findData(direction));
    text.clear();
    uCfg::ReadSetting(uCfg::SweepListFileEntry, text);
    // ListFile is set before the load is tried, so the path is kept and saved again even when the
    // file cannot be loaded this time.
    uSweep::SweepSettings.ListFile = text;
    if (!text.empty())
        LoadSweepList(ToQString(text));
    text.clear();
    uCfg::ReadSetting(uCfg::RelayOnChangeEntry, text);
    chkRelayOnChange->setChecked(text == "1");
    ramp_->LoadSettings();
    // The kind is set last, and SweepSettings.Kind and ShowSweepKind are also applied directly.
    // That way the result does not depend on currentIndexChanged, which does not fire when the
    // index stays the same.
    cbSweepKind->setCurrentIndex(cbSweepKind->findData(kind));
    uSweep::SweepSettings.Kind = kind;
    ShowSweepKind();
}

void TSweepPanel::SaveSettings()
{
    const uSweep::TSweepSettings& settings = uSweep::SweepSettings;
    // Every value comes from SweepSettings except the relay option, which is read from its check
    // box.
    uCfg::WriteSetting(uCfg::SweepKindEntry, uSweep::KindText(settings.Kind));
    uCfg::WriteSetting(uCfg::SweepPointsEntry, std::to_string(settings.Points));
    uCfg::WriteSetting(uCfg::SweepDirectionEntry, uSweep::DirectionText(settings.Direction));
    uCfg::WriteSetting(uCfg::SweepListFileEntry, settings.ListFile);
    uCfg::WriteSetting(uCfg::RelayOnChangeEntry, chkRelayOnChange->isChecked() ? "1" : "0");
    ramp_->SaveSettings();
}
