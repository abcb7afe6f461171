// The keypad side of the main window: the keypad column, the value selection,
// the mouse wheel and the window routines behind the keypad's hooks.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <array>

#include "logic/uFnc.h"
#include "ui/DesignScale.h"
#include "ui/ElidedLabel.h"
#include "ui/Hints.h"
#include "ui/PresetPanel.h"
#include "ui/SelectionButtons.h"
#include "ui/SweepPanel.h"
#include "ui/SweepPlot.h"
#include "ui/WindowParts.h"
#include "ui/fAD9854.h"

using namespace windowparts;

namespace {

// Text colour of the selected value button; the others use kUnselectedText.
const QColor kSelectedText(255, 0, 0);
const QColor kUnselectedText(0, 0, 0);
const QColor kMaroon(128, 0, 0);

// One keypad key: the window member that will hold it, its object name, its caption and its click
// slot.
struct KeypadKey {
    QPushButton* TfrmAD9854::*button;
    const char* name;
    const char* caption;
    void (TfrmAD9854::*click)();
};
struct KeypadRow {
    // Top edge of the row; each key's left edge comes from lefts, by column.
    int top;
    std::array<int, 3> lefts;
    std::array<KeypadKey, 3> keys;
};
constexpr std::array<int, 3> kDigitColumns = {17, 59, 102};
constexpr std::array<int, 3> kUnitColumns = {15, 60, 104};
constexpr int kKeyWidth = 41;
constexpr int kKeyHeight = 25;

using W = TfrmAD9854;
// Four digit rows, then seven unit rows. BuildRightColumn creates the buttons from this table, and
// ConnectKeypad later connects the same buttons through the same member pointers.
const KeypadRow kKeypadRows[] = {
    {135, kDigitColumns, {{{&W::btn1, "btn1", "1", &W::btn1Click},
                           {&W::btn2, "btn2", "2", &W::btn2Click},
                           {&W::btn3, "btn3", "3", &W::btn3Click}}}},
    {163, kDigitColumns, {{{&W::btn4, "btn4", "4", &W::btn4Click},
                           {&W::btn5, "btn5", "5", &W::btn5Click},
                           {&W::btn6, "btn6", "6", &W::btn6Click}}}},
    {191, kDigitColumns, {{{&W::btn7, "btn7", "7", &W::btn7Click},
                           {&W::btn8, "btn8", "8", &W::btn8Click},
                           {&W::btn9, "btn9", "9", &W::btn9Click}}}},
    {219, kDigitColumns, {{{&W::Button17, "Button17", "Back", &W::Button17Click},
                           {&W::btn0, "btn0", "0", &W::btn0Click},
                           {&W::btnCear, "btnCear", "Clear", &W::btnCearClick}}}},
    {276, kUnitColumns, {{{&W::btnHZ, "btnHZ", "n", &W::btnHZClick},
                          {&W::btnHZp, "btnHZp", "+n", &W::btnHZpClick},
                          {&W::btnHZm, "btnHZm", "-n", &W::btnHZmClick}}}},
    {301, kUnitColumns, {{{&W::Button1, "Button1", "10n", &W::Button1Click},
                          {&W::Button2, "Button2", "+10n", &W::Button2Click},
                          {&W::Button3, "Button3", "-10n", &W::Button3Click}}}},
    {326, kUnitColumns, {{{&W::Button4, "Button4", "100n", &W::Button4Click},
                          {&W::Button5, "Button5", "+100n", &W::Button5Click},
                          {&W::Button6, "Button6", "-100n", &W::Button6Click}}}},
    {351, kUnitColumns, {{{&W::btnKHZ, "btnKHZ", "kn ", &W::btnKHZClick},
                          {&W::btnKHZp, "btnKHZp", "+kn", &W::btnKHZpClick},
                          {&W::btnKHZm, "btnKHZm", "-kn", &W::btnKHZmClick}}}},
    {376, kUnitColumns, {{{&W::Button7, "Button7", "10kn", &W::Button7Click},
                          {&W::Button8, "Button8", "+10kn", &W::Button8Click},
                          {&W::Button9, "Button9", "-10kn", &W::Button9Click}}}},
    {401, kUnitColumns, {{{&W::Button10, "Button10", "100kn", &W::Button10Click},
                          {&W::Button11, "Button11", "+100kn", &W::Button11Click},
                          {&W::Button12, "Button12", "-100kn", &W::Button12Click}}}},
    {425, kUnitColumns, {{{&W::btnMHZ, "btnMHZ", "Mn", &W::btnMHZClick},
                          {&W::btnMHZp, "btnMHZp", "+Mn", &W::btnMHZpClick},
                          {&W::btnMHZm, "btnMHZm", "-Mn", &W::btnMHZmClick}}}},
};

// The wheel and the arrow keys add or subtract the entry in the unit last used.
void RepeatUnit(std::int32_t lastUnitKey, uFnc::TUnitOperation operation)
{
    // Does nothing if the entry cannot be read as a number.
    std::int32_t entry = 0;
    if (!uFnc::KeypadValue(entry))
        return;
    // Asks for the key of the same unit as the last one used, for the given operation, and sends
    // its code as if that key were clicked. If no such key comes back, nothing is sent.
    if (const uFnc::TUnitKey* key = uFnc::SameUnitKey(lastUnitKey, operation))
        uFnc::KeypadInput(key->Code);
}

} // namespace

// ---- Layout ------------------------------------------------------------------------

void TfrmAD9854::BuildRightColumn()
{
    // Keypad panel and the hidden control-register panel share Panel1; pnControl2 starts hidden
    // and holds the "Write to DDS" button.
    Panel1 = NewPanel(this, "Panel1", Bevel::Raised);
    pnKeyboard = NewPanel(Panel1, "pnKeyboard", Bevel::None, {1, 24, 176, 480});
    pnControl2 = NewPanel(Panel1, "pnControl2", Bevel::None, {8, 24, 153, 113});
    pnControl2->setVisible(false);
    vtnControl = NewSpeedButton(pnControl2, "vtnControl", "Write to DDS", {24, 29, 97, 30});

    for (const KeypadRow& row : kKeypadRows)
        for (std::size_t column = 0; column < row.keys.size(); ++column) {
            const KeypadKey& key = row.keys[column];
            QPushButton* button = NewControl<QPushButton>(pnKeyboard, key.name, key.caption,
                                                          {row.lefts[column], row.top, kKeyWidth, kKeyHeight});
            // Keeps a focused keypad key from becoming the default button that Return presses.
            button->setAutoDefault(false);
            // Stores the button in its window member; ConnectKeypad and the hints code find it
            // there.
            this->*key.button = button;
        }

    // A long entry is shown cut, never wider than the column.
    lbTempValue = new TElidedLabel("_", pnKeyboard);
    lbTempValue->setObjectName("lbTempValue");
    lbTempValue->setFont(design::Font(21, true));
    SetTextColour(lbTempValue, QPalette::WindowText, kMaroon);
    design::Place(lbTempValue, 15, 35, 150, 28);
    Label62 = NewLabel(pnKeyboard, "Label62", "set n value", 19, 117);
    Label76 = NewLabel(pnKeyboard, "Label76", "write n value", 17, 258);
    Label81 = NewLabel(pnKeyboard, "Label81", "Mouse wheel changed freq.", 18, 458);
}

void TfrmAD9854::ConnectKeypad()
{
    // Must run after BuildRightColumn, because the member pointers it reads are filled there.
    for (const KeypadRow& row : kKeypadRows)
        for (const KeypadKey& key : row.keys)
            ConnectClick(this->*key.button, this, key.click);
}

// ---- Keys --------------------------------------------------------------------------

void TfrmAD9854::EntryKeyClick(std::int32_t code)
{
    uFnc::KeypadInput(code);
}

// Remembers the unit key so the wheel and RepeatUnit can repeat the same unit.
void TfrmAD9854::UnitKeyClick(std::int32_t code)
{
    uFnc::KeypadInput(code);
    LastUnitKey = code;
}

// One keypad step per notch of 120: high-resolution wheels and touchpads send
// many small deltas, which add up to a notch before they step.
void TfrmAD9854::MouseWheel(int delta)
{
    // For example, three deltas of 40 sum to 120 and give one WheelAdd, leaving 0. Deltas of 200
    // give one step and keep 80 for the next event.
    constexpr int kNotch = 120;
    // A turn back the other way starts a fresh notch.
    if ((delta > 0) != (wheelRemainder_ > 0))
        wheelRemainder_ = 0;
    wheelRemainder_ += delta;
    while (wheelRemainder_ >= kNotch) {
        wheelRemainder_ -= kNotch;
        WheelAdd();
    }
    while (wheelRemainder_ <= -kNotch) {
        wheelRemainder_ += kNotch;
        WheelSubtract();
    }
}

void TfrmAD9854::WheelAdd()
{
    RepeatUnit(LastUnitKey, uFnc::TUnitOperation::Add);
}

void TfrmAD9854::WheelSubtract()
{
    RepeatUnit(LastUnitKey, uFnc::TUnitOperation::Subtract);
}

// ---- Value selection ---------------------------------------------------------------

const std::array<TSelectionButton, uFnc::ValueKindCount>& SelectionButtons()
{
    // The lookup below takes the entry at kind minus vkFreqStart, so the entries must stay in the
    // order of the kinds starting at vkFreqStart. Built once on first call.
    static const std::array<TSelectionButton, uFnc::ValueKindCount> buttons{{
        {uFnc::vkFreqStart, &TfrmAD9854::btnGFreq, &TfrmAD9854::btnGFreqClick},
        {uFnc::vkAmplI, &TfrmAD9854::btnAmplitudeI, &TfrmAD9854::btnAmplitudeIClick},
        {uFnc::vkAmplQ, &TfrmAD9854::btnAmplitudeQ, &TfrmAD9854::btnAmplitudeQClick},
        {uFnc::vkFreqStop, &TfrmAD9854::btnStopFR, &TfrmAD9854::btnStopFRClick},
        {uFnc::vkFreqStep, &TfrmAD9854::btnStep, &TfrmAD9854::btnStepClick},
        {uFnc::vkStepSleep, &TfrmAD9854::btnSleep, &TfrmAD9854::btnSleepClick},
    }};
    return buttons;
}

const TSelectionButton& SelectionButtonOf(std::int32_t kind)
{
    // at() throws std::out_of_range for a kind outside the table.
    return SelectionButtons().at(static_cast<std::size_t>(kind - uFnc::vkFreqStart));
}

void TfrmAD9854::ResetSelectionColours()
{
    // The selection colours are changed only on the generator page.
    if (uFnc::PageMode != uFnc::pmGenerator)
        return;
    for (const TSelectionButton& selection : SelectionButtons())
        SetTextColour(this->*selection.Button, QPalette::ButtonText, kUnselectedText);
}

void TfrmAD9854::HideValueEditors()
{
    // Kinds from vkFreqStart to vkFreqStep; a kind without a frame returns null and is skipped.
    for (std::int32_t kind = uFnc::vkFreqStart; kind <= uFnc::vkFreqStep; ++kind)
        if (TvGenerator* frame = FrameOf(kind))
            frame->SetEditable(false);
    btnSleepC->setVisible(false);
    btnSleepM->setVisible(false);
}

void TfrmAD9854::SelectValue(std::int32_t kind, QToolButton* button, bool clearsEntry)
{
    // Set first so that the clear and the entry hint at the end both act on the new kind.
    uFnc::SelectedKind = kind;
    if (clearsEntry)
        btnCearClick();
    // All buttons go back to black, then the chosen one turns red, so exactly one selection colour
    // shows.
    ResetSelectionColours();
    SetTextColour(button, QPalette::ButtonText, kSelectedText);
    // Every editor is locked first. Only the one for the selected kind is opened again: the dwell
    // buttons for the dwell, otherwise the kind's frame.
    HideValueEditors();
    if (kind == uFnc::vkStepSleep) {
        btnSleepC->setVisible(true);
        btnSleepM->setVisible(true);
    } else if (TvGenerator* frame = FrameOf(kind)) {
        frame->SetEditable(true);
    }
    Hints->ShowEntryHint();
}

// Selecting the start frequency keeps the typed entry; each of the other selections clears it.
void TfrmAD9854::btnGFreqClick() { SelectValue(uFnc::vkFreqStart, btnGFreq, false); }
void TfrmAD9854::btnAmplitudeIClick() { SelectValue(uFnc::vkAmplI, btnAmplitudeI, true); }
void TfrmAD9854::btnAmplitudeQClick() { SelectValue(uFnc::vkAmplQ, btnAmplitudeQ, true); }
void TfrmAD9854::btnStopFRClick() { SelectValue(uFnc::vkFreqStop, btnStopFR, true); }
void TfrmAD9854::btnStepClick() { SelectValue(uFnc::vkFreqStep, btnStep, true); }
void TfrmAD9854::btnSleepClick() { SelectValue(uFnc::vkStepSleep, btnSleep, true); }

// The two dwell buttons set the dwell the sweep uses, and the box shows it.
void TfrmAD9854::btnSleepCClick()
{
    uFnc::SetValueAsKeypad(uFnc::vkStepSleep, 0);
}

void TfrmAD9854::btnSleepMClick()
{
    // The maximum comes from the dwell limit of TvGenerator, so the button follows that limit.
    uFnc::SetValueAsKeypad(uFnc::vkStepSleep, TvGenerator::GetMaxValue(fkStepSleep));
}

// ---- Hook targets ------------------------------------------------------------------

void TfrmAD9854::ShowEntryText(std::int32_t)
{
    // The kind passed in is not used; the entry text and the hint are redrawn from the shared
    // keypad state.
    lbTempValue->setText(QString::fromStdString(uFnc::EntryText));
    Hints->ShowEntryHint();
}

void TfrmAD9854::ShowStoredValue(std::int32_t kind, std::int32_t value)
{
    // "Slot 2 recalled" no longer holds once a value changed; a recall says it after its values.
    Presets->lbPresetInfo->clear();
    // Only start frequencies go into the preset panel's history.
    if (kind == uFnc::vkFreqStart)
        Presets->StartHistory.Note(value);
    // The dwell has no frame and is shown in edSleep. Any other kind is passed to its frame if it
    // has one.
    if (kind == uFnc::vkStepSleep)
        edSleep->setText(QString::number(value));
    else if (TvGenerator* frame = FrameOf(kind))
        frame->SetValue(value);
    // Redrawn after each stored value, so the sweep plot shows the new values.
    SweepPanel->pbSweepPlot->Refresh();
}
