// At the bench: the keyboard, the "Go to" field, preset slots and named
// presets, the start-frequency history, and the Generator tab's boxes kept
// in the settings file.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QAbstractSpinBox>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <algorithm>
#include <stdexcept>

#include "logic/uCfg.h"
#include "logic/uFnc.h"
#include "logic/uGoTo.h"
#include "logic/uUnitText.h"
#include "platform/StrToInt.h"
#include "ui/DesignScale.h"
#include "ui/ElidedLabel.h"
#include "ui/WindowParts.h"
#include "ui/fAD9854.h"

using namespace windowparts;

namespace {

// The set keys n, kn and Mn; their add and subtract keys are 3 and 6 higher.
constexpr std::int32_t KeyN = 14, KeyKn = 15, KeyMn = 16;
// Worked: with '+' pending, KeyKn (15) becomes 18, and with '-' pending, KeyMn (16) becomes 22;
// UnitKeyOfKeyboard adds these offsets to the three set keys.
constexpr std::int32_t AddOffset = 3, SubtractOffset = 6;

// Settings entries of the Generator tab's boxes.
constexpr std::uint32_t SweepModeEntry = 20, AmplitudeControlEntry = 21, OutputEntry = 22, RelayEntry = 23;

// Keys of a preset. New keys may be added (the sweep kind); a preset without
// a key leaves that part as it is.
struct TPresetValue {
    const char* Key;
    std::int32_t Kind;
};
// Each Kind indexes uFnc::GeneratorValues when saving and is passed to SetValueAsKeypad when
// applying. The Key strings are what a stored preset holds, so renaming one leaves that value of
// older presets unread.
constexpr TPresetValue PresetValues[] = {
    {"FREQSTART", uFnc::vkFreqStart}, {"AMPLI", uFnc::vkAmplI},       {"AMPLQ", uFnc::vkAmplQ},
    {"FREQSTOP", uFnc::vkFreqStop},   {"FREQSTEP", uFnc::vkFreqStep}, {"STEPSLEEP", uFnc::vkStepSleep},
};
// The box keys are stored beside the values. OUTPUT holds one of the two words below, and
// ApplyPreset ignores any other word.
constexpr const char* SweepModeKey = "SWEEPMODE";
constexpr const char* AmplitudeControlKey = "AMPLITUDECONTROL";
constexpr const char* OutputKey = "OUTPUT";
constexpr const char* RelayKey = "RELAY";
constexpr const char* OutputSimple = "SIMPLE";
constexpr const char* OutputQuadrature = "QUADRATURE";

// The panel's keys, for F1 and the README.
struct TKeyHelp {
    const char* Keys;
    const char* Does;
};
// KeyList prints the rows in this order. The rows describe BenchKeyPress, so a key added there
// needs its row here.
constexpr TKeyHelp KeyHelp[] = {
    {"0 ... 9", "digit keys"},
    {"Backspace / Escape", "\"Back\" / \"Clear\""},
    {"Enter, k, m or M", "\"n\", \"kn\", \"Mn\": set the selected value to the entry x 1, x 1000, x 1000000"},
    {"+ or - before Enter, k, m", "that one unit key adds or subtracts (\"+n\" ... \"-Mn\")"},
    {"Up / Down", "step like the mouse wheel forward / backward"},
    {"Alt+1 ... Alt+6", "select start frequency, amplitude I, amplitude Q, stop frequency, step, dwell"},
    {"Ctrl+L", "\"Go to\": type 10.7M, 455k, 1e6 or 125 kHz, then Enter"},
    {"Ctrl+1 ... Ctrl+9", "recall preset slot 1 ... 9"},
    {"Ctrl+Shift+1 ... 9", "store the present values and boxes in slot 1 ... 9"},
    {"Alt+Left / Alt+Right", "back / forward through the last 50 start frequencies"},
    {"Ctrl+R / Ctrl+.", "RUN / STOP"},
    {"F1", "this list"},
};

// True when a key typed into the widget would edit text: writable line, plain and rich edits,
// editable combo boxes, and every spin box, read-only or not. BenchKeyPress then leaves the key to
// that widget.
bool IsTextField(const QWidget* widget)
{
    if (auto* edit = qobject_cast<const QLineEdit*>(widget))
        return !edit->isReadOnly();
    if (auto* edit = qobject_cast<const QPlainTextEdit*>(widget))
        return !edit->isReadOnly();
    if (auto* edit = qobject_cast<const QTextEdit*>(widget))
        return !edit->isReadOnly();
    if (auto* box = qobject_cast<const QComboBox*>(widget))
        return box->isEditable();
    return qobject_cast<const QAbstractSpinBox*>(widget) != nullptr;
}

// The digit 1-9 of a key, also with Shift held: Qt then reports the shifted
// symbol, which depends on the layout; the X key code does not.
int DigitOf(const QKeyEvent& key)
{
    // Unshifted digits map directly: Key_3 gives 3.
    if (key.key() >= Qt::Key_1 && key.key() <= Qt::Key_9)
        return key.key() - Qt::Key_0;
    // The symbols follow 1 to 9 on a US layout, so '#' at index 2 gives slot 3.
    static const QString usShifted = QStringLiteral("!@#$%^&*(");
    const int shifted = usShifted.indexOf(key.text());
    // The empty test is needed because indexOf of an empty string returns 0, which would read as
    // slot 1.
    if (!key.text().isEmpty() && shifted >= 0)
        return shifted + 1;
    constexpr quint32 X11KeyCodeOf1 = 10;  // evdev key codes 10-18 are the digit row 1-9
    // Worked: scan code 12 gives 12 - 10 + 1 = 3. A code outside 10-18 has no digit.
    if (key.nativeScanCode() >= X11KeyCodeOf1 && key.nativeScanCode() < X11KeyCodeOf1 + 9)
        return int(key.nativeScanCode() - X11KeyCodeOf1) + 1;
    // 0 means no digit, and callers test it as false.
    return 0;
}

// Writes the checked state as "1" or "0", the form IsOn reads back.
std::string BoxText(const QAbstractButton* box)
{
    return box->isChecked() ? "1" : "0";
}

bool IsOn(const std::string& text)
{
    // Text that does not parse, empty text included, counts as off. Any nonzero integer counts as
    // on.
    std::int32_t value = 0;
    return platform::TryStrToInt(text, value) && value != 0;
}

} // namespace

// ---- Keyboard ----------------------------------------------------------------------

QString TfrmAD9854::KeyList()
{
    // One tab-separated line per row, each ending in a newline.
    QString list;
    for (const TKeyHelp& help : KeyHelp)
        list += QStringLiteral("%1\t%2\n").arg(QString::fromUtf8(help.Keys), QString::fromUtf8(help.Does));
    return list;
}

void TfrmAD9854::ShowKeyList()
{
    // Built on the first F1 as a child of the window and kept. Later calls only show it and raise
    // it.
    if (dlgKeys == nullptr) {
        dlgKeys = new QMessageBox(QMessageBox::Information, "AD9854 keys",
                                  "With the Generator tab in front and the focus not in a text field:", QMessageBox::Close,
                                  this);
        dlgKeys->setObjectName("dlgKeys");
        dlgKeys->setInformativeText(KeyList());
        // Modeless: show returns at once, and the window stays usable while the list is open.
        dlgKeys->setModal(false);
    }
    dlgKeys->show();
    dlgKeys->raise();
}

// Returns true when the key was used here, false to let Qt deliver it as usual. The tests run in a
// fixed order: F1 and RUN/STOP first, then the Generator tab's Ctrl keys, then its Alt keys, then
// plain keys unless a text field has the focus.
bool TfrmAD9854::BenchKeyPress(QObject* target, const QKeyEvent& key)
{
    // The mask drops flags such as KeypadModifier, so they cannot upset the exact comparison for
    // F1 below.
    const Qt::KeyboardModifiers modifiers =
        key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool alt = modifiers & Qt::AltModifier;
    const bool shift = modifiers & Qt::ShiftModifier;

    if (key.key() == Qt::Key_F1 && modifiers == Qt::NoModifier) {
        ShowKeyList();
        return true;
    }
    // RUN and STOP need Ctrl, so a stray key never switches the output; they
    // act wherever the selector can be clicked.
    if (ctrl && !alt && (key.key() == Qt::Key_R || key.key() == Qt::Key_Period)) {
        // When the RUN/STOP panel is hidden, the key is still consumed but does nothing.
        if (pnONOFF->isVisible()) {
            QRadioButton* selector = key.key() == Qt::Key_R ? rbRun : rbStop;
            const auto handler = key.key() == Qt::Key_R ? &TfrmAD9854::rbRunClick : &TfrmAD9854::rbStopClick;
            SetCheckedByCode(selector, true, this, handler);
        }
        return true;
    }
    // Every key below belongs to the Generator tab. On other tabs they are returned unused.
    if (pgMain->currentWidget() != tsGEN)
        return false;

    if (ctrl && !alt) {
        if (key.key() == Qt::Key_L && !shift) {
            edGoTo->setFocus(Qt::ShortcutFocusReason);
            edGoTo->selectAll();
            return true;
        }
        // DigitOf is used rather than key(), because Ctrl+Shift+3 may arrive as '#' or be known
        // only by its scan code.
        if (const int slot = DigitOf(key)) {
            if (shift)
                StoreSlot(slot);
            else
                RecallSlot(slot);
            return true;
        }
        // Other Ctrl combinations are returned unused, so they never reach the plain keypad keys
        // below.
        return false;
    }
    if (alt && !ctrl) {
        if (key.key() == Qt::Key_Left || key.key() == Qt::Key_Right) {
            // Each press moves one step through StartHistory. When it has no value in that
            // direction, nothing is set.
            key.key() == Qt::Key_Left ? HistoryBack() : HistoryForward();
            return true;
        }
        // Alt+1 ... Alt+6 index this table, so Alt+4 picks entry 3, the stop frequency.
        const struct { QToolButton* button; void (TfrmAD9854::*click)(); } selections[] = {
            {btnGFreq, &TfrmAD9854::btnGFreqClick},   {btnAmplitudeI, &TfrmAD9854::btnAmplitudeIClick},
            {btnAmplitudeQ, &TfrmAD9854::btnAmplitudeQClick}, {btnStopFR, &TfrmAD9854::btnStopFRClick},
            {btnStep, &TfrmAD9854::btnStepClick},     {btnSleep, &TfrmAD9854::btnSleepClick},
        };
        const int digit = DigitOf(key);
        if (digit >= 1 && digit <= 6) {
            // A greyed button cannot be clicked, and neither can its key.
            const auto& selection = selections[digit - 1];
            if (selection.button->isEnabled())
                (this->*selection.click)();
            else
                QApplication::beep();
            return true;
        }
        return false;
    }
    // Meta combinations are returned unused.
    if (modifiers & Qt::MetaModifier)
        return false;
    const QWidget* focus = QApplication::focusWidget();
    // Escape in the Go to field leaves the field instead of clearing the entry. This test must
    // come before the text-field test, which would otherwise hand Escape to the field.
    if (focus == edGoTo && key.key() == Qt::Key_Escape) {
        setFocus(Qt::ShortcutFocusReason);  // back to the keypad's keys
        return true;
    }
    // The focused widget is judged first, and the event's target only when nothing has the focus.
    // Keys typed into a text field belong to that field.
    if (IsTextField(focus != nullptr ? focus : qobject_cast<const QWidget*>(target)))
        return false;

    const int code = key.key();
    // Key_5 gives digit 5 and is typed into the entry.
    if (code >= Qt::Key_0 && code <= Qt::Key_9) {
        EntryKeyClick(code - Qt::Key_0);
        return true;
    }
    switch (code) {
    case Qt::Key_Backspace: Button17Click(); return true;
    // Escape also drops a pending sign, so the next Enter sets the value rather than adding to it.
    case Qt::Key_Escape:
        pendingSign_ = 0;
        btnCearClick();
        return true;
    case Qt::Key_Plus:
    case Qt::Key_Minus:
        // The sign waits for the next Enter, k or m and changes only that one unit key.
        pendingSign_ = code == Qt::Key_Plus ? '+' : '-';
        ShowEntryHint();
        return true;
    case Qt::Key_Return:
    // Enter sets the value at x1, k at x1000, and m or M at x1000000; Qt reports Key_M for both
    // letter cases.
    case Qt::Key_Enter: UnitKeyOfKeyboard(KeyN); return true;
    case Qt::Key_K: UnitKeyOfKeyboard(KeyKn); return true;
    case Qt::Key_M: UnitKeyOfKeyboard(KeyMn); return true;
    case Qt::Key_Up: WheelAdd(); return true;
    case Qt::Key_Down: WheelSubtract(); return true;
    default: return false;
    }
}

// Worked: '+' pending, then k, gives 15 + 3 = 18, the "+kn" key. The sign is cleared before the
// click, so it applies once even if UnitKeyClick throws.
void TfrmAD9854::UnitKeyOfKeyboard(std::int32_t setKey)
{
    const std::int32_t code = pendingSign_ == '+' ? setKey + AddOffset
                              : pendingSign_ == '-' ? setKey + SubtractOffset
                                                    : setKey;
    pendingSign_ = 0;
    UnitKeyClick(code);
    // The hint is redrawn after the sign is cleared, as it is after + or - sets the sign.
    ShowEntryHint();
}

// ---- Go to ---------------------------------------------------------------------------

void TfrmAD9854::GoToClick()
{
    // Turns the typed text into the key presses a user would make, so the keypad's own limits and
    // effects apply.
    const std::string text = edGoTo->text().toStdString();
    const std::int32_t kind = uFnc::SelectedKind;
    const std::optional<std::int64_t> value = uGoTo::ParseValue(text, kind);
    const std::optional<uGoTo::TKeypadPath> path = value ? uGoTo::KeypadPathFor(*value) : std::nullopt;
    // Throws when the text does not parse for the selected kind or no keypad path reaches the
    // value. The message names the kind's limits and gives examples.
    if (!path)
        throw std::invalid_argument("\"" + text + "\" is not a value for " + uUnitText::Limits(kind) +
                                    ": type for example 10.7M, 455k, 1e6 or 125 kHz (20 ms for the dwell).");
    // The keypad's own path: a fresh entry, its digits, then the set key.
    pendingSign_ = 0;
    // Any half-typed entry is cleared first, so the digits start fresh.
    btnCearClick();
    for (char digit : path->Entry)
        EntryKeyClick(digit - '0');
    UnitKeyClick(path->UnitKey);
    // The text stays selected, so the next value typed replaces it.
    edGoTo->selectAll();
}

// ---- Presets ------------------------------------------------------------------------

uPresets::TPreset TfrmAD9854::CurrentPreset() const
{
    // The values are saved as decimal text taken from GeneratorValues. The four boxes follow as
    // "1"/"0" or as the output word.
    uPresets::TPreset preset;
    for (const TPresetValue& value : PresetValues)
        preset.emplace_back(value.Key, std::to_string(uFnc::GeneratorValues[value.Kind]));
    preset.emplace_back(SweepModeKey, BoxText(chkSweepMode));
    preset.emplace_back(AmplitudeControlKey, BoxText(chkAMP));
    preset.emplace_back(OutputKey, rbOutSimple->isChecked() ? OutputSimple : OutputQuadrature);
    preset.emplace_back(RelayKey, BoxText(chkReleOn));
    return preset;
}

void TfrmAD9854::ApplyPreset(const uPresets::TPreset& preset)
{
    // The boxes first: "Sweep mode ON" moves the selection, which is put back
    // after, if its button can still be clicked.
    const std::int32_t selected = uFnc::SelectedKind;
    // Each key is optional; a missing key leaves its box as it is.
    if (const auto text = uPresets::ValueOf(preset, SweepModeKey))
        SetCheckedByCode(chkSweepMode, IsOn(*text), this, &TfrmAD9854::chkSweepModeClick);
    if (const auto text = uPresets::ValueOf(preset, AmplitudeControlKey))
        SetCheckedByCode(chkAMP, IsOn(*text), this, &TfrmAD9854::chkAMPClick);
    // An OUTPUT word other than the two known ones is ignored.
    if (const auto text = uPresets::ValueOf(preset, OutputKey)) {
        if (*text == OutputSimple)
            SetCheckedByCode(rbOutSimple, true, this, &TfrmAD9854::rbOutSimpleClick);
        else if (*text == OutputQuadrature)
            SetCheckedByCode(rbOutQuadreture, true, this, &TfrmAD9854::rbOutQuadretureClick);
    }
    if (const auto text = uPresets::ValueOf(preset, RelayKey))
        SetCheckedByCode(chkReleOn, IsOn(*text), this, &TfrmAD9854::chkReleOnClick);

    // Values that fail to parse are skipped. The rest go through SetValueAsKeypad, which clamps
    // them.
    for (const TPresetValue& value : PresetValues) {
        std::int32_t number = 0;
        if (const auto text = uPresets::ValueOf(preset, value.Key); text && platform::TryStrToInt(*text, number))
            SetValueAsKeypad(value.Kind, number);
    }

    const struct { std::int32_t kind; QToolButton* button; void (TfrmAD9854::*click)(); } selections[] = {
        {uFnc::vkFreqStart, btnGFreq, &TfrmAD9854::btnGFreqClick},
        {uFnc::vkAmplI, btnAmplitudeI, &TfrmAD9854::btnAmplitudeIClick},
        {uFnc::vkAmplQ, btnAmplitudeQ, &TfrmAD9854::btnAmplitudeQClick},
        {uFnc::vkFreqStop, btnStopFR, &TfrmAD9854::btnStopFRClick},
        {uFnc::vkFreqStep, btnStep, &TfrmAD9854::btnStepClick},
        {uFnc::vkStepSleep, btnSleep, &TfrmAD9854::btnSleepClick},
    };
    // This acts only when a box moved the selection. The earlier kind's button is clicked again if
    // it is enabled; a greyed button leaves the new selection in place.
    if (uFnc::SelectedKind != selected)
        for (const auto& selection : selections)
            if (selection.kind == selected && selection.button->isEnabled())
                (this->*selection.click)();
}

// Unknown kinds are ignored. Values are clamped to 0..MaxValueOf(kind) before the int32 cast, so
// -5 stores 0 and an oversized value stores the maximum.
void TfrmAD9854::SetValueAsKeypad(std::int32_t kind, std::int64_t value)
{
    if (!uFnc::IsValueKind(kind))
        return;
    StoreValue(kind, static_cast<std::int32_t>(std::clamp<std::int64_t>(value, 0, uFnc::MaxValueOf(kind))));
}

bool TfrmAD9854::RecallSlot(int n)
{
    // An empty slot leaves all values and boxes unchanged and returns false.
    const std::optional<uPresets::TPreset> preset = uPresets::ReadSlot(n);
    if (!preset) {
        lbPresetInfo->setText(QStringLiteral("Slot %1 is empty").arg(n));
        return false;
    }
    ApplyPreset(*preset);
    lbPresetInfo->setText(QStringLiteral("Slot %1 recalled").arg(n));
    return true;
}

void TfrmAD9854::StoreSlot(int n)
{
    // Stores over whatever the slot held before.
    uPresets::WriteSlot(n, CurrentPreset());
    lbPresetInfo->setText(QStringLiteral("Slot %1 stored").arg(n));
}

void TfrmAD9854::FillPresetNames()
{
    // The typed text is kept across the refill. Signals are blocked, so clearing and refilling do
    // not fire the combo box's change signals.
    const QString typed = cbPresets->currentText();
    const QSignalBlocker quiet(cbPresets);
    cbPresets->clear();
    for (const std::string& name : uPresets::Names())
        cbPresets->addItem(QString::fromStdString(name));
    cbPresets->setCurrentText(typed);
    // A problem reading the presets file replaces the info text.
    if (const std::string problem = uPresets::FileProblem(); !problem.empty())
        lbPresetInfo->setText(QString::fromStdString(uPresets::PresetsFilePath() + " not read: " + problem));
}

void TfrmAD9854::btnPresetSaveClick()
{
    // The trimmed name is both the name saved under and the text written back into the box.
    const std::string name = uPresets::TrimmedName(cbPresets->currentText().toStdString());
    uPresets::WriteNamed(name, CurrentPreset());
    cbPresets->setCurrentText(QString::fromStdString(name));
    // The refill runs after writing, so the new name appears in the list.
    FillPresetNames();
    lbPresetInfo->setText(QStringLiteral("\"%1\" saved").arg(QString::fromStdString(name)));
}

void TfrmAD9854::btnPresetLoadClick()
{
    const std::string name = uPresets::TrimmedName(cbPresets->currentText().toStdString());
    const std::optional<uPresets::TPreset> preset = uPresets::ReadNamed(name);
    // Thrown for an unknown name; nothing is applied.
    if (!preset)
        throw std::invalid_argument("There is no preset named \"" + name + "\".");
    ApplyPreset(*preset);
    lbPresetInfo->setText(QStringLiteral("\"%1\" loaded").arg(QString::fromStdString(name)));
}

void TfrmAD9854::btnPresetDeleteClick()
{
    const std::string name = uPresets::TrimmedName(cbPresets->currentText().toStdString());
    if (!uPresets::DeleteNamed(name))
        throw std::invalid_argument("There is no preset named \"" + name + "\".");
    // The box is cleared before the refill, so FillPresetNames keeps the empty text instead of the
    // deleted name.
    cbPresets->setCurrentText(QString());
    FillPresetNames();
    lbPresetInfo->setText(QStringLiteral("\"%1\" deleted").arg(QString::fromStdString(name)));
}

// ---- History -------------------------------------------------------------------------

void TfrmAD9854::HistoryBack()
{
    // Goes through SetValueAsKeypad, so a stored start frequency is clamped like a preset value.
    if (const std::optional<std::int32_t> value = StartHistory.Back())
        SetValueAsKeypad(uFnc::vkFreqStart, *value);
}

void TfrmAD9854::HistoryForward()
{
    if (const std::optional<std::int32_t> value = StartHistory.Forward())
        SetValueAsKeypad(uFnc::vkFreqStart, *value);
}

// ---- The Generator tab's boxes in the settings file --------------------------------

void TfrmAD9854::LoadBoxSettings()
{
    std::string text;
    uCfg::ReadSetting(SweepModeEntry, text);
    // Only the buttons follow the box: selecting the stop value, as a click
    // does, would clear the keypad's prompt before anything was typed.
    SetCheckedByCode(chkSweepMode, IsOn(text), this, &TfrmAD9854::ShowSweepMode);
    uCfg::ReadSetting(AmplitudeControlEntry, text);
    SetCheckedByCode(chkAMP, IsOn(text), this, &TfrmAD9854::chkAMPClick);
    uCfg::ReadSetting(OutputEntry, text);
    // Only SIMPLE is acted on. Any other text leaves the output radios as they are.
    if (text == OutputSimple)
        SetCheckedByCode(rbOutSimple, true, this, &TfrmAD9854::rbOutSimpleClick);
    // With STOP checked the relay box only changes; nothing is sent.
    uCfg::ReadSetting(RelayEntry, text);
    SetCheckedByCode(chkReleOn, IsOn(text), this, &TfrmAD9854::chkReleOnClick);
}

void TfrmAD9854::SaveBoxSettings()
{
    // Writes the same forms LoadBoxSettings reads: "1"/"0" and the output word.
    uCfg::WriteSetting(SweepModeEntry, BoxText(chkSweepMode));
    uCfg::WriteSetting(AmplitudeControlEntry, BoxText(chkAMP));
    uCfg::WriteSetting(OutputEntry, rbOutSimple->isChecked() ? OutputSimple : OutputQuadrature);
    uCfg::WriteSetting(RelayEntry, BoxText(chkReleOn));
}

// ---- Controls ------------------------------------------------------------------------

void TfrmAD9854::BuildBenchControls()
{
    // Builds the widgets only. ConnectBench must run afterwards, since it connects edGoTo and the
    // preset buttons created here.
    lbEntryHint = NewLabel(pnKeyboard, "lbEntryHint", "", 8, 64);
    lbEntryHint->setFont(design::Font(10));
    design::Place(lbEntryHint, 8, 64, 166, 50);
    lbEntryHint->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    lbGoTo = NewLabel(pnKeyboard, "lbGoTo", "Go to (Ctrl+L)", 18, 484);
    edGoTo = new QLineEdit(pnKeyboard);
    edGoTo->setObjectName("edGoTo");
    edGoTo->setPlaceholderText("10.7M, 455k, 125 kHz");
    design::Place(edGoTo, 15, 501, 146, 21);

    gbPresets = NewControl<QGroupBox>(tsGEN, "gbPresets", "Presets", {604, 5, 94, 308});
    cbPresets = new QComboBox(gbPresets);
    cbPresets->setObjectName("cbPresets");
    cbPresets->setEditable(true);
    // NoInsert: Enter in the editable box adds no item, so the list's names come only from
    // FillPresetNames.
    cbPresets->setInsertPolicy(QComboBox::NoInsert);
    design::Place(cbPresets, 6, 22, 82, 22);
    btnPresetSave = NewSpeedButton(gbPresets, "btnPresetSave", "Save as", {6, 50, 82, 24});
    btnPresetLoad = NewSpeedButton(gbPresets, "btnPresetLoad", "Load", {6, 78, 82, 24});
    btnPresetDelete = NewSpeedButton(gbPresets, "btnPresetDelete", "Delete", {6, 106, 82, 24});
    auto* slotKeys = NewLabel(gbPresets, "lbPresetSlots", "Slots 1-9:\nCtrl+n recall,\nCtrl+Shift+n\nstore", 6, 140);
    slotKeys->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Holds the short status texts set by the slot and preset handlers.
    lbPresetInfo = new TElidedLabel(gbPresets);
    lbPresetInfo->setObjectName("lbPresetInfo");
    design::Place(lbPresetInfo, 6, 210, 82, 17);
}

void TfrmAD9854::ConnectBench()
{
    // GoToClick throws on text it cannot use, so it is run through platform::RunGuarded rather
    // than called directly.
    connect(edGoTo, &QLineEdit::returnPressed, this, [this] { platform::RunGuarded([this] { GoToClick(); }); });
    ConnectClick(btnPresetSave, this, &TfrmAD9854::btnPresetSaveClick);
    ConnectClick(btnPresetLoad, this, &TfrmAD9854::btnPresetLoadClick);
    ConnectClick(btnPresetDelete, this, &TfrmAD9854::btnPresetDeleteClick);
}
