// Hints: the tooltip of every control (what it does, its unit and limits, and
// for a greyed button what enables it) and the entry hint under the keypad's
// entry, which tells what the unit keys would do with it.
#include "ui/Hints.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <algorithm>

#include "logic/uFnc.h"
#include "logic/uUnitText.h"
#include "ui/BenchKeys.h"
#include "ui/DesignScale.h"
#include "ui/PortChoice.h"
#include "ui/PresetPanel.h"
#include "ui/RemotePanel.h"
#include "ui/SelectionButtons.h"
#include "ui/WindowParts.h"
#include "ui/Shape.h"
#include "ui/fAD9854.h"

namespace {

// Limits and Value convert uUnitText's std::string results into QString for the tooltips.
QString Limits(std::int32_t kind)
{
    return QString::fromStdString(uUnitText::Limits(kind));
}

QString Value(std::int32_t kind, std::int64_t value)
{
    return QString::fromStdString(uUnitText::Value(kind, value));
}

// What each control register bit does, in the panel's words; the datasheet
// names are in the device table.
constexpr const char* BitMeanings[32] = {
    "serial port: SDO pin active (3-wire operation)",  // 0
    "serial port: least significant bit first",  // 1
    "not used",  // 2
    "not used",  // 3
    "output shaped keying by the internal ramp",  // 4
    "output shaped keying enable: the I and Q amplitudes apply",  // 5
    "bypass the inverse sinc filter",  // 6
    "not used",  // 7
    "internal update clock (1) or external (0)",  // 8
    "operating mode bit 0 (set by the MODE radios)",  // 9
    "operating mode bit 1 (set by the MODE radios)",  // 10
    "operating mode bit 2 (set by the MODE radios)",  // 11
    "the Q DAC outputs the QDAC register",  // 12
    "sweep up and down between frequency 1 and 2 by itself",  // 13
    "clear accumulator 2",  // 14
    "clear accumulator 1",  // 15
    "reference clock multiplier bit 0 (x15 with MULT3-0 set)",  // 16
    "reference clock multiplier bit 1",  // 17
    "reference clock multiplier bit 2",  // 18
    "reference clock multiplier bit 3",  // 19
    "reference clock multiplier bit 4",  // 20
    "bypass the reference clock multiplier",  // 21
    "PLL range: 1 for a system clock above 200 MHz",  // 22
    "not used",  // 23
    "digital section power-down; RUN and STOP set it",  // 24
    "DAC power-down",  // 25
    "Q DAC power-down; also set by \"Simple output\"",  // 26
    "reserved, always low",  // 27
    "comparator power-down",  // 28
    "not used",  // 29
    "not used",  // 30
    "not used",  // 31
};

// The value a selection button picks and what enables it; the button, its
// key (Alt+kind) and the limits follow from the kind.
struct TSelectionHint {
    // Picks the button through SelectionButtonOf and supplies the limits and the Alt digit printed
    // in the text.
    std::int32_t kind;
    const char* what;
    const char* enabledBy;  // nullptr: always enabled
};
// The text prints each kind number as its Alt digit, which KeyPress also reads as the kind, so the
// two stay in step only while kinds equal those digits.
constexpr TSelectionHint SelectionHints[] = {
    {uFnc::vkFreqStart, "the start frequency (single tone and sweep start)", nullptr},
    {uFnc::vkAmplI, "amplitude I", "Amplitude contorl"},
    {uFnc::vkAmplQ, "amplitude Q", "Amplitude contorl"},
    {uFnc::vkFreqStop, "the sweep stop frequency", "Sweep mode ON"},
    {uFnc::vkFreqStep, "the sweep frequency step", "Sweep mode ON"},
    {uFnc::vkStepSleep, "the dwell time of each sweep step", "Sweep mode ON"},
};

QString SelectionHint(const TSelectionHint& hint, bool enabled)
{
    QString text = QStringLiteral("Selects %1 for the keypad, the wheel and the keys (Alt+%2).\nLimits: %3.")
                       .arg(QString::fromUtf8(hint.what))
                       .arg(hint.kind)
                       .arg(Limits(hint.kind));
    if (hint.enabledBy && !enabled)
        text += QStringLiteral("\nGreyed: check \"%1\" to enable it.").arg(QString::fromUtf8(hint.enabledBy));
    return text;
}

// Keeps a selection button's tooltip in step with its enabled state.
class TSelectionHintWatch : public QObject {
public:
    // A child of the button, so it is deleted with the button. The tooltip is set here because no
    // EnabledChange arrives for the state the button already has.
    TSelectionHintWatch(QToolButton* button, const TSelectionHint& hint) : QObject(button), hint_(hint)
    {
        button->installEventFilter(this);
        button->setToolTip(SelectionHint(hint_, button->isEnabled()));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Rewritten on each enable or disable, so the "Greyed" line comes and goes with the state.
        if (event->type() == QEvent::EnabledChange) {
            auto* button = static_cast<QToolButton*>(watched);
            button->setToolTip(SelectionHint(hint_, button->isEnabled()));
        }
        // Never consumes the event; the button still receives it.
        return false;
    }

private:
    TSelectionHint hint_;
};

QString UnitKeyHint(const uFnc::TUnitKey& key)
{
    // For example, Unit 1000 with a UnitName reads "1000 (name)"; an empty UnitName leaves the
    // bare number.
    QString factor = QString::number(key.Unit);
    if (*key.UnitName)
        factor += QStringLiteral(" (%1)").arg(QString::fromUtf8(key.UnitName));
    QString text = key.Operation == uFnc::TUnitOperation::Set
                       ? QStringLiteral("Sets the selected value to the entry x %1.").arg(factor)
                   : key.Operation == uFnc::TUnitOperation::Add
                       ? QStringLiteral("Adds the entry x %1 to the selected value.").arg(factor)
                       : QStringLiteral("Subtracts the entry x %1 from the selected value.").arg(factor);
    // Built from uFnc's maxima at each call, so the text follows them without edits here.
    text += QStringLiteral("\nUnits: Hz for frequencies, steps for amplitudes, ms for the dwell."
                           "\nKept within %1 (step %2, amplitudes %3, dwell %4)."
                           "\nThe wheel then repeats this unit.")
                .arg(Limits(uFnc::vkFreqStart), Value(uFnc::vkFreqStep, uFnc::MaxValueOf(uFnc::vkFreqStep)))
                .arg(uFnc::MaxValueOf(uFnc::vkAmplI))
                .arg(Value(uFnc::vkStepSleep, uFnc::MaxValueOf(uFnc::vkStepSleep)));
    // Keys without a keyboard key get no "Key:" line; Add and Subtract put "+ then " or "- then "
    // before the key, matching the sign KeyPress waits for.
    if (key.KeyboardKey != nullptr) {
        const QString sign = key.Operation == uFnc::TUnitOperation::Set ? QString()
                             : key.Operation == uFnc::TUnitOperation::Add ? QStringLiteral("+ then ")
                                                                          : QStringLiteral("- then ");
        text += QStringLiteral("\nKey: %1%2").arg(sign, QString::fromUtf8(key.KeyboardKey));
    }
    return text;
}

} // namespace

namespace hints {

QString RegisterButton(const QString& caption, uAd9854Df::TCommand command)
{
    // The panel bounds the number first, then refuses what the register cannot hold.
    const std::int64_t bound = uAd9854Df::DirectBoundOf(command);
    const std::int64_t holds = uAd9854Df::RegisterMaximum(uAd9854Df::Registers[command]);
    // Two outcomes: with bound 100 and a register holding 255 the hint reads "0 ... 100 (larger
    // numbers are written as 100)"; with bound 300 it reads "0 ... 255 (larger numbers are
    // refused)".
    const QString above = bound <= holds ? QStringLiteral("larger numbers are written as %1").arg(bound)
                                         : QStringLiteral("larger numbers are refused");
    return QStringLiteral("Writes the number in \"Value\" to the %1 register at once: 0 ... %2 (%3), and logs "
                          "the write.")
        .arg(caption)
        .arg(std::min(bound, holds))
        .arg(above);
}

QString ControlBit(int bit)
{
    // The 32 bits fill four bytes from 0x1D, highest bit first: bit 26 gives 0x1D + 5 / 8 = 0x1D,
    // bit 2; bit 0 gives 0x1D + 31 / 8 = 0x20, bit 0. ControlBitNames and BitMeanings are both
    // indexed by bit 0 ... 31.
    return QStringLiteral("Control register bit %1 (register 0x%2, bit %3): %4 - %5.\n\"Write to DDS\" sends it.")
        .arg(bit)
        .arg(QString::number(0x1D + (31 - bit) / 8, 16).toUpper())
        .arg(bit % 8)
        .arg(QString::fromUtf8(uAd9854Df::ControlBitNames[bit]), QString::fromUtf8(BitMeanings[bit]));
}

} // namespace hints

THints::THints(TfrmAD9854& window) : QObject(&window), window_(window)
{
    // Placed under the entry in the keypad frame. Place then fixes its room at 166 by 50 designed
    // pixels, whose width ShowEntryHint elides to. Top-left alignment keeps the lines directly
    // under the entry.
    lbEntryHint = windowparts::NewLabel(window.pnKeyboard, "lbEntryHint", "", 8, 64);
    lbEntryHint->setFont(design::Font(10));
    design::Place(lbEntryHint, 8, 64, 166, 50);
    lbEntryHint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

// Reads controls of the window and of Keys, PortChoice, RemotePanel and Presets, so it must run
// after all of them exist; the constructor creates none of them.
void THints::SetHints()
{
    TfrmAD9854& w = window_;
    // One watch per row, each owned by its button.
    for (const TSelectionHint& hint : SelectionHints)
        new TSelectionHintWatch(w.*SelectionButtonOf(hint.kind).Button, hint);

    // Keypad buttons are matched by caption: a one-digit caption gets the digit text, a caption
    // uFnc knows as a unit key gets UnitKeyHint, and any other caption gets nothing from this
    // loop.
    for (QPushButton* button : w.pnKeyboard->findChildren<QPushButton*>()) {
        const QString caption = button->text();
        if (caption.size() == 1 && caption.front().isDigit())
            button->setToolTip(QStringLiteral("Types the digit %1 into the entry (key %1).").arg(caption));
        else if (const uFnc::TUnitKey* key = uFnc::UnitKeyCaptioned(caption.toStdString()))
            button->setToolTip(UnitKeyHint(*key));
    }
    // Set after the loop, so these texts replace whatever the loop gave.
    w.Button17->setToolTip("Removes the last digit of the entry (Backspace).");
    w.btnCear->setToolTip("Empties the entry (Escape).");
    w.lbTempValue->setToolTip("The entry typed on the keypad; the unit keys below apply it.");
    w.Keys->edGoTo->setToolTip("Go to (Ctrl+L): type a value with its unit, e.g. 10.7M, 455k, 1e6, 125 kHz or, for the "
                       "dwell, 20 ms; Enter sets the selected value through the keypad. Escape returns to the keys.");
    // One tooltip per box of w.chb, indexed by bit.
    for (int bit = 0; bit < 32; ++bit)
        w.chb[bit]->setToolTip(hints::ControlBit(bit));

    // Fixed texts; where a control has a shortcut, the text names it as the key list does, so
    // changing a key means changing both places.
    const struct { QWidget* control; const char* tip; } tips[] = {
        {w.rbRun, "Starts the output: the single tone, or the sweep with \"Sweep mode ON\" (Ctrl+R).\n"
                "Needs a start frequency above 0 Hz, and for a sweep a stop frequency at or above it; a list "
                "sweep needs only its list."},
        {w.rbStop, "Stops the output: the generator ends at 0 Hz and its digital section is powered down (Ctrl+.)."},
        {w.shSweep, "Green while the output runs."},
        {w.rbOutSimple, "One output: powers the Q DAC down (control register bit 26, Q DAC PD)."},
        {w.rbOutQuadreture, "I and Q outputs: the Q DAC stays powered (bit 26 clear)."},
        {w.chkAMP, "Enables the amplitude buttons; RUN then sends the amplitudes shown (0 ... 4095 steps) and "
                 "enables output shaped keying (bit 5, OSK EN).\nTicked or cleared while RUN is on, it takes "
                 "effect at the next RUN."},
        {w.chkSweepMode, "RUN sweeps from the start to the stop frequency in steps, dwelling at each; enables the "
                       "sweep buttons."},
        {w.chkReleOn, "NF amplifier relay. While RUN is on it follows the start frequency: on below 300 kHz, off "
                    "from 300 kHz; a click switches it by hand while RUN is on."},
        {w.chkReleOn2, "Switches the NF amplifier relay at once, whatever RUN."},
        {w.edSleep, "The dwell of each sweep step, in ms (0 ... 10000 ms)."},
        {w.btnSleepC, "Sets the dwell of each sweep step to 0 ms."},
        {w.btnSleepM, "Sets the dwell of each sweep step to the maximum, 10000 ms."},
        {w.vtnControl, "Packs the 32 boxes into control register bytes 0x1D-0x20 and sends them."},
        {w.rbMOSE0, "Mode bits 000: single tone."},
        {w.rbMOSE1, "Mode bits 001: FSK."},
        {w.rbMOSE2, "Mode bits 010: ramped FSK."},
        {w.rbMOSE3, "Mode bits 011: chirp."},
        {w.rbMOSE4, "Mode bits 100: BPSK."},
        {w.edIntValue, "The number the register buttons write (decimal, or hexadecimal after $ or 0x)."},
        {w.Memo1, "Every direct register write, newest last."},
        {w.Edit1, "Reference clock multiplier: 15."},
        {w.edRefCLK, "Reference clock: 20 MHz, so the system clock is 300 MHz."},
        {w.edCom, "COM port number (1 ... 255); read when the first frame is sent, so a change takes effect at the "
                "next start."},
        {w.PortChoice->cbSerialPorts, "The system's serial ports: choosing one maps the COM number to it."},
        {w.PortChoice->btnRefreshPorts, "Lists the serial ports again, e.g. after plugging in an adapter."},
        {w.btnReset, "Resets the AD9854."},
        {w.RemotePanel->chkRemote, "Serves SCPI commands on a TCP port (a VISA library or ad9854-ctl drives the panel)."},
        {w.RemotePanel->edRemotePort, "TCP port of the remote commands (1 ... 65535; instruments use 5025)."},
        {w.RemotePanel->btnRemoteApply, "Listens on the port above from now on."},
        {w.Presets->cbPresets, "Name of a preset: pick one to load or delete it, or type a new name to save the present values "
                    "and boxes under it."},
        {w.Presets->btnPresetSave, "Stores the six values and the boxes of this tab under the name above."},
        {w.Presets->btnPresetLoad, "Sets the values and boxes of the named preset; while RUN is on they take effect at once."},
        {w.Presets->btnPresetDelete, "Deletes the named preset."},
    };
    for (const auto& tip : tips)
        tip.control->setToolTip(QString::fromUtf8(tip.tip));
}

// Three lines under the entry: what n, kn and Mn (with a typed sign, +n ...)
// would do with it for the selected value.
void THints::ShowEntryHint()
{
    // Only Set keys with a keyboard key pass the filter, i.e. n, kn and Mn; the typed sign from
    // Keys turns their preview into the + or - variant.
    QStringList lines;
    for (const uFnc::TUnitKey& key : uFnc::UnitKeys) {
        if (key.Operation != uFnc::TUnitOperation::Set || key.KeyboardKey == nullptr)
            continue;
        const std::string line =
            uUnitText::UnitKeyPreview(uFnc::EntryText, window_.Keys->PendingSign(), key.Code, uFnc::SelectedKind);
        // An empty preview is dropped, so a key that does nothing with this entry leaves no blank
        // line; each line is cut to the label's width rather than wrapped.
        if (!line.empty())
            lines << lbEntryHint->fontMetrics().elidedText(QString::fromStdString(line), Qt::ElideRight,
                                                           lbEntryHint->width());
    }
    // With no lines, the label is emptied.
    lbEntryHint->setText(lines.join('\n'));
}
