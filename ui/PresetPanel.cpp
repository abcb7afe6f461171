/*
 * Builds the Presets group on the Generator tab and moves the generator's settings between the
 * window and storage: named presets picked in the combo box, numbered slots, and the four boxes
 * kept in the settings file. CurrentPreset reads the generator values and boxes into key and text
 * pairs. ApplyPreset writes them back through the boxes' own click handlers and the keypad path,
 * so the window reacts as it does to the user's input. Loading or deleting an unknown name throws
 * std::invalid_argument, and the history buttons step the start frequency through StartHistory.
 */
#include "ui/PresetPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <stdexcept>

#include "logic/uCfg.h"
#include "logic/uFnc.h"
#include "platform/StrToInt.h"
#include "ui/DesignScale.h"
#include "ui/ElidedLabel.h"
#include "ui/SelectionButtons.h"
#include "ui/WindowParts.h"
#include "ui/fAD9854.h"

using namespace windowparts;

namespace {

// Keys of a preset. New keys may be added (the sweep kind); a preset without
// a key leaves that part as it is.
struct TPresetValue {
    // The name of the value in a stored preset.
    const char* Key;
    // Index into uFnc::GeneratorValues, also passed to SetValueAsKeypad.
    std::int32_t Kind;
};
// The order in which values are written to a preset and applied from it.
constexpr TPresetValue PresetValues[] = {
    {"FREQSTART", uFnc::vkFreqStart}, {"AMPLI", uFnc::vkAmplI},       {"AMPLQ", uFnc::vkAmplQ},
    {"FREQSTOP", uFnc::vkFreqStop},   {"FREQSTEP", uFnc::vkFreqStep}, {"STEPSLEEP", uFnc::vkStepSleep},
};
constexpr const char* SweepModeKey = "SWEEPMODE";
constexpr const char* AmplitudeControlKey = "AMPLITUDECONTROL";
constexpr const char* OutputKey = "OUTPUT";
constexpr const char* RelayKey = "RELAY";
constexpr const char* OutputSimple = "SIMPLE";
constexpr const char* OutputQuadrature = "QUADRATURE";


std::string BoxText(const QAbstractButton* box)
{
    // Stored as "1" or "0" and read back by IsOn.
    return box->isChecked() ? "1" : "0";
}

bool IsOn(const std::string& text)
{
    std::int32_t value = 0;
    // Any nonzero integer is on; text that is no integer counts as off.
    return platform::TryStrToInt(text, value) && value != 0;
}

} // namespace

TPresetPanel::TPresetPanel(TfrmAD9854& window) : QObject(&window), window_(window)
{
    gbPresets = NewControl<QGroupBox>(window.tsGEN, "gbPresets", "Presets", {604, 5, 94, 308});
    cbPresets = new QComboBox(gbPresets);
    cbPresets->setObjectName("cbPresets");
    cbPresets->setEditable(true);
    // Typing a name adds no item, so the list holds only the names FillPresetNames reads.
    cbPresets->setInsertPolicy(QComboBox::NoInsert);
    design::Place(cbPresets, 6, 22, 82, 22);
    btnPresetSave = NewSpeedButton(gbPresets, "btnPresetSave", "Save as", {6, 50, 82, 24});
    btnPresetLoad = NewSpeedButton(gbPresets, "btnPresetLoad", "Load", {6, 78, 82, 24});
    btnPresetDelete = NewSpeedButton(gbPresets, "btnPresetDelete", "Delete", {6, 106, 82, 24});
    // The text names the keys that reach RecallSlot and StoreSlot.
    auto* slotKeys = NewLabel(gbPresets, "lbPresetSlots", "Slots 1-9:\nCtrl+n recall,\nCtrl+Shift+n\nstore", 6, 140);
    slotKeys->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbPresetInfo = new TElidedLabel(gbPresets);
    lbPresetInfo->setObjectName("lbPresetInfo");
    design::Place(lbPresetInfo, 6, 210, 82, 17);

    ConnectClick(btnPresetSave, this, &TPresetPanel::btnPresetSaveClick);
    ConnectClick(btnPresetLoad, this, &TPresetPanel::btnPresetLoadClick);
    ConnectClick(btnPresetDelete, this, &TPresetPanel::btnPresetDeleteClick);
}

// ---- Presets ------------------------------------------------------------------------

uPresets::TPreset TPresetPanel::CurrentPreset() const
{
    const TfrmAD9854& w = window_;
    uPresets::TPreset preset;
    for (const TPresetValue& value : PresetValues)
        preset.emplace_back(value.Key, std::to_string(uFnc::GeneratorValues[value.Kind]));
    preset.emplace_back(SweepModeKey, BoxText(w.chkSweepMode));
    preset.emplace_back(AmplitudeControlKey, BoxText(w.chkAMP));
    // Only two output kinds are stored: any state other than Simple checked is saved as
    // QUADRATURE.
    preset.emplace_back(OutputKey, w.rbOutSimple->isChecked() ? OutputSimple : OutputQuadrature);
    preset.emplace_back(RelayKey, BoxText(w.chkReleOn));
    return preset;
}

void TPresetPanel::ApplyPreset(const uPresets::TPreset& preset)
{
    TfrmAD9854& w = window_;
    // The boxes first: "Sweep mode ON" moves the selection, which is put back
    // after, if its button can still be clicked.
    const std::int32_t selected = uFnc::SelectedKind;
    // A missing key leaves its box as it is, so older presets without a key still apply.
    if (const auto text = uPresets::ValueOf(preset, SweepModeKey))
        SetCheckedByCode(w.chkSweepMode, IsOn(*text), &w, &TfrmAD9854::chkSweepModeClick);
    if (const auto text = uPresets::ValueOf(preset, AmplitudeControlKey))
        SetCheckedByCode(w.chkAMP, IsOn(*text), &w, &TfrmAD9854::chkAMPClick);
    if (const auto text = uPresets::ValueOf(preset, OutputKey)) {
        // An OUTPUT text that is neither kind changes neither radio button.
        if (*text == OutputSimple)
            SetCheckedByCode(w.rbOutSimple, true, &w, &TfrmAD9854::rbOutSimpleClick);
        else if (*text == OutputQuadrature)
            SetCheckedByCode(w.rbOutQuadreture, true, &w, &TfrmAD9854::rbOutQuadretureClick);
    }
    if (const auto text = uPresets::ValueOf(preset, RelayKey))
        SetCheckedByCode(w.chkReleOn, IsOn(*text), &w, &TfrmAD9854::chkReleOnClick);

    // The values come after the boxes so that the box handlers cannot change them afterwards; a
    // value that is missing or not an integer is skipped.
    for (const TPresetValue& value : PresetValues) {
        std::int32_t number = 0;
        if (const auto text = uPresets::ValueOf(preset, value.Key); text && platform::TryStrToInt(*text, number))
            uFnc::SetValueAsKeypad(value.Kind, number);
    }

    // The old selection is restored only when the steps above moved it and it was a value kind; if
    // its button is disabled, the new selection stays.
    if (uFnc::SelectedKind != selected && uFnc::IsValueKind(selected)) {
        const TSelectionButton& selection = SelectionButtonOf(selected);
        if ((w.*selection.Button)->isEnabled())
            (w.*selection.Click)();
    }
}

bool TPresetPanel::RecallSlot(int n)
{
    const std::optional<uPresets::TPreset> preset = uPresets::ReadSlot(n);
    // An empty slot changes nothing and reports false.
    if (!preset) {
        lbPresetInfo->setText(QStringLiteral("Slot %1 is empty").arg(n));
        return false;
    }
    ApplyPreset(*preset);
    lbPresetInfo->setText(QStringLiteral("Slot %1 recalled").arg(n));
    return true;
}

void TPresetPanel::StoreSlot(int n)
{
    uPresets::WriteSlot(n, CurrentPreset());
    lbPresetInfo->setText(QStringLiteral("Slot %1 stored").arg(n));
}

void TPresetPanel::FillPresetNames()
{
    const QString typed = cbPresets->currentText();
    // Clearing and refilling emit no signals, and the text being typed is put back afterwards.
    const QSignalBlocker quiet(cbPresets);
    cbPresets->clear();
    for (const std::string& name : uPresets::Names())
        cbPresets->addItem(QString::fromStdString(name));
    cbPresets->setCurrentText(typed);
    // A problem reading the presets file replaces whatever info text was shown.
    if (const std::string problem = uPresets::FileProblem(); !problem.empty())
        lbPresetInfo->setText(QString::fromStdString(uPresets::PresetsFilePath() + " not read: " + problem));
}

void TPresetPanel::btnPresetSaveClick()
{
    const std::string name = uPresets::TrimmedName(cbPresets->currentText().toStdString());
    uPresets::WriteNamed(name, CurrentPreset());
    // FillPresetNames keeps the current text, so setting the trimmed name first leaves it shown
    // after the refill.
    cbPresets->setCurrentText(QString::fromStdString(name));
    FillPresetNames();
    lbPresetInfo->setText(QStringLiteral("\"%1\" saved").arg(QString::fromStdString(name)));
}

void TPresetPanel::btnPresetLoadClick()
{
    const std::string name = uPresets::TrimmedName(cbPresets->currentText().toStdString());
    const std::optional<uPresets::TPreset> preset = uPresets::ReadNamed(name);
    // Nothing is applied when the name is unknown.
    if (!preset)
        throw std::invalid_argument("There is no preset named \"" + name + "\".");
    ApplyPreset(*preset);
    lbPresetInfo->setText(QStringLiteral("\"%1\" loaded").arg(QString::fromStdString(name)));
}

void TPresetPanel::btnPresetDeleteClick()
{
    const std::string name = uPresets::TrimmedName(cbPresets->currentText().toStdString());
    if (!uPresets::DeleteNamed(name))
        throw std::invalid_argument("There is no preset named \"" + name + "\".");
    // Cleared first, because FillPresetNames would otherwise put the deleted name back as the
    // typed text.
    cbPresets->setCurrentText(QString());
    FillPresetNames();
    lbPresetInfo->setText(QStringLiteral("\"%1\" deleted").arg(QString::fromStdString(name)));
}

// ---- History -------------------------------------------------------------------------

void TPresetPanel::HistoryBack()
{
    // At the start of the history, Back yields nothing and the frequency stays.
    if (const std::optional<std::int32_t> value = StartHistory.Back())
        uFnc::SetValueAsKeypad(uFnc::vkFreqStart, *value);
}

void TPresetPanel::HistoryForward()
{
    if (const std::optional<std::int32_t> value = StartHistory.Forward())
        uFnc::SetValueAsKeypad(uFnc::vkFreqStart, *value);
}

// ---- The Generator tab's boxes in the settings file --------------------------------

void TPresetPanel::LoadBoxSettings()
{
    TfrmAD9854& w = window_;
    std::string text;
    uCfg::ReadSetting(uCfg::SweepModeEntry, text);
    // Only the buttons follow the box: selecting the stop value, as a click
    // does, would clear the keypad's prompt before anything was typed.
    SetCheckedByCode(w.chkSweepMode, IsOn(text), &w, &TfrmAD9854::ShowSweepMode);
    uCfg::ReadSetting(uCfg::AmplitudeControlEntry, text);
    SetCheckedByCode(w.chkAMP, IsOn(text), &w, &TfrmAD9854::chkAMPClick);
    uCfg::ReadSetting(uCfg::OutputEntry, text);
    // Only SIMPLE is applied; any other text leaves the radio buttons as they were built.
    if (text == OutputSimple)
        SetCheckedByCode(w.rbOutSimple, true, &w, &TfrmAD9854::rbOutSimpleClick);
    // With STOP checked the relay box only changes; nothing is sent.
    uCfg::ReadSetting(uCfg::RelayEntry, text);
    // The relay box's own handler runs, like a click.
    SetCheckedByCode(w.chkReleOn, IsOn(text), &w, &TfrmAD9854::chkReleOnClick);
}

void TPresetPanel::SaveBoxSettings()
{
    const TfrmAD9854& w = window_;
    uCfg::WriteSetting(uCfg::SweepModeEntry, BoxText(w.chkSweepMode));
    uCfg::WriteSetting(uCfg::AmplitudeControlEntry, BoxText(w.chkAMP));
    // The same two-way choice as CurrentPreset, so the file holds SIMPLE or QUADRATURE.
    uCfg::WriteSetting(uCfg::OutputEntry, w.rbOutSimple->isChecked() ? OutputSimple : OutputQuadrature);
    uCfg::WriteSetting(uCfg::RelayEntry, BoxText(w.chkReleOn));
}
