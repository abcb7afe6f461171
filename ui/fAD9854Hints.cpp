// Hints: the tooltip of every control (what it does, its unit and limits, and
// for a greyed button what enables it) and the entry hint under the keypad's
// entry, which tells what the unit keys would do with it.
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
#include "ui/Hints.h"
#include "ui/Shape.h"
#include "ui/fAD9854.h"

namespace {

// Converts the limits text that uUnitText gives for a value kind into a QString, for use in the
// tooltips.
QString Limits(std::int32_t kind)
{
    return QString::fromStdString(uUnitText::Limits(kind));
}

// Datasheet names of the control register bits (AD9854, registers 0x1D-0x20).
struct TBitHint {
    const char* Name;
    const char* Meaning;
};
// Indexed by bit number, 0 ... 31, as the trailing comments show; ControlBit reads its entry
// without a range check, so the table must keep all 32 entries.
constexpr TBitHint BitHints[32] = {
    {"SDO ACTIVE", "serial port: SDO pin active (3-wire operation)"},         // 0
    {"LSB FIRST", "serial port: least significant bit first"},               // 1
    {"-", "not used"},                                                        // 2
    {"-", "not used"},                                                        // 3
    {"OSK INT", "output shaped keying by the internal ramp"},                // 4
    {"OSK EN", "output shaped keying enable: the I and Q amplitudes apply"},  // 5
    {"BYPASS INV SINC", "bypass the inverse sinc filter"},                   // 6
    {"-", "not used"},                                                        // 7
    {"INT/EXT UPDATE CLK", "internal update clock (1) or external (0)"},     // 8
    {"MODE0", "operating mode bit 0 (set by the MODE radios)"},             // 9
    {"MODE1", "operating mode bit 1 (set by the MODE radios)"},             // 10
    {"MODE2", "operating mode bit 2 (set by the MODE radios)"},             // 11
    {"SRC QDAC", "the Q DAC outputs the QDAC register"},                     // 12
    {"TRIANGLE", "sweep up and down between frequency 1 and 2 by itself"},   // 13
    {"CLR ACC2", "clear accumulator 2"},                                     // 14
    {"CLR ACC1", "clear accumulator 1"},                                     // 15
    {"REF MULT 0", "reference clock multiplier bit 0 (x15 with MULT3-0 set)"},  // 16
    {"REF MULT 1", "reference clock multiplier bit 1"},                      // 17
    {"REF MULT 2", "reference clock multiplier bit 2"},                      // 18
    {"REF MULT 3", "reference clock multiplier bit 3"},                      // 19
    {"REF MULT 4", "reference clock multiplier bit 4"},                      // 20
    {"BYPASS PLL", "bypass the reference clock multiplier"},                 // 21
    {"PLL RANGE", "PLL range: 1 for a system clock above 200 MHz"},          // 22
    {"-", "not used"},                                                        // 23
    {"DIG PD", "digital section power-down; RUN and STOP set it"},           // 24
    {"DAC PD", "DAC power-down"},                                            // 25
    {"Q DAC PD", "Q DAC power-down; also set by \"Simple output\""},         // 26
    {"RESERVED", "reserved, always low"},                                    // 27
    {"COMP PD", "comparator power-down"},                                    // 28
    {"-", "not used"},                                                        // 29
    {"-", "not used"},                                                        // 30
    {"-", "not used"},                                                        // 31
};

// The value a selection button picks, its limits and what enables it.
struct TSelectionHint {
    // Pointer to the button member of the window, so one constexpr table can serve any window
    // object; SetHints resolves it against its own window.
    QToolButton* TfrmAD9854::*button;
    // Value kind whose limits the tooltip shows.
    std::int32_t kind;
    const char* what;
    const char* key;
    const char* enabledBy;  // nullptr: always enabled
};
constexpr TSelectionHint SelectionHints[] = {
    {&TfrmAD9854::btnGFreq, uFnc::vkFreqStart, "the start frequency (single tone and sweep start)", "Alt+1", nullptr},
    {&TfrmAD9854::btnAmplitudeI, uFnc::vkAmplI, "amplitude I", "Alt+2", "Amplitude contorl"},
    {&TfrmAD9854::btnAmplitudeQ, uFnc::vkAmplQ, "amplitude Q", "Alt+3", "Amplitude contorl"},
    {&TfrmAD9854::btnStopFR, uFnc::vkFreqStop, "the sweep stop frequency", "Alt+4", "Sweep mode ON"},
    {&TfrmAD9854::btnStep, uFnc::vkFreqStep, "the sweep frequency step", "Alt+5", "Sweep mode ON"},
    {&TfrmAD9854::btnSleep, uFnc::vkStepSleep, "the dwell time of each sweep step", "Alt+6", "Sweep mode ON"},
};

QString SelectionHint(const TSelectionHint& hint, bool enabled)
{
    // For btnGFreq this gives "Selects the start frequency (single tone and sweep start) for the
    // keypad, the wheel and the keys (Alt+1)." followed by the limits line.
    QString text = QStringLiteral("Selects %1 for the keypad, the wheel and the keys (%2).\nLimits: %3.")
                       .arg(QString::fromUtf8(hint.what), QString::fromUtf8(hint.key), Limits(hint.kind));
    // The "Greyed" line is added only when the button names an enabling check box and is disabled
    // at this moment. Buttons with a null enabledBy never get it.
    if (hint.enabledBy && !enabled)
        text += QStringLiteral("\nGreyed: check \"%1\" to enable it.").arg(QString::fromUtf8(hint.enabledBy));
    return text;
}

// Keeps a selection button's tooltip in step with its enabled state.
class TSelectionHintWatch : public QObject {
public:
    // Parented to the button, so Qt deletes the watcher with the button and the bare new in
    // SetHints needs no delete. The tooltip is set once here because no EnabledChange event
    // arrives for the starting state.
    TSelectionHintWatch(QToolButton* button, const TSelectionHint& hint) : QObject(button), hint_(hint)
    {
        button->installEventFilter(this);
        button->setToolTip(SelectionHint(hint_, button->isEnabled()));
    }

protected:
    // Rebuilds the tooltip on each enable or disable. For example, clearing "Sweep mode ON" greys
    // btnStopFR and adds the line that tells how to enable it.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::EnabledChange) {
            auto* button = static_cast<QToolButton*>(watched);
            button->setToolTip(SelectionHint(hint_, button->isEnabled()));
        }
        // Returning false lets the event go on to the button, so the filter only watches and never
        // blocks.
        return false;
    }

private:
    // Kept as a copy, so the watcher does not depend on the table entry it was built from.
    TSelectionHint hint_;
};

// Builds the tooltip of a unit key from its caption. For example "+kn" splits into sign "+" and
// scale "kn", giving "Adds the entry x 1000 (kHz) to the selected value." and, at the end, "Key: +
// then k".
QString UnitKeyHint(const QString& caption)
{
    QString sign;
    // Trimming matters because one caption is "kn " with a trailing space; without it that key
    // would miss its match and take the last branch.
    QString scale = caption.trimmed();
    if (scale.startsWith('+') || scale.startsWith('-')) {
        sign = scale.left(1);
        scale = scale.mid(1);
    }
    // Any scale not listed here, "Mn" among them, takes the last branch, the MHz factor.
    const QString factor = scale == "n" ? "1" : scale == "10n" ? "10" : scale == "100n" ? "100"
                         : scale == "kn" ? "1000 (kHz)" : scale == "10kn" ? "10000 (10 kHz)"
                         : scale == "100kn" ? "100000 (100 kHz)" : "1000000 (MHz)";
    // Only the n, kn and Mn keys get a keyboard line. The 10 and 100 multiples return an empty
    // key, and the "Key:" line is skipped for them.
    const QString key = scale == "n" ? "Enter" : scale == "kn" ? "k" : scale == "Mn" ? "M" : QString();
    QString text = sign.isEmpty() ? QStringLiteral("Sets the selected value to the entry x %1.").arg(factor)
                   : sign == "+" ? QStringLiteral("Adds the entry x %1 to the selected value.").arg(factor)
                                 : QStringLiteral("Subtracts the entry x %1 from the selected value.").arg(factor);
    text += "\nUnits: Hz for frequencies, steps for amplitudes, ms for the dwell."
            "\nKept within 0 ... 99.999999 MHz (step 25 MHz, amplitudes 4095, dwell 10000 ms)."
            "\nThe wheel then repeats this unit.";
    if (!key.isEmpty())
        text += QStringLiteral("\nKey: %1%2").arg(sign.isEmpty() ? QString() : sign + " then ", key);
    return text;
}

} // namespace

namespace hints {

// Tooltip of a direct register button. The range shown is the smaller of the panel's bound and the
// register's capacity. With a bound of 1000 and a register holding 4095, it reads "0 ... 1000
// (larger numbers are written as 1000)". When the bound exceeds the capacity, the capacity is
// shown and larger numbers are refused.
QString RegisterButton(const QString& caption, uAd9854Df::TCommand command)
{
    // The panel bounds the number first, then refuses what the register cannot hold.
    const std::int64_t bound = uAd9854Df::DirectBoundOf(command);
    const std::int64_t holds = uAd9854Df::RegisterMaximum(uAd9854Df::Registers[command]);
    const QString above = bound <= holds ? QStringLiteral("larger numbers are written as %1").arg(bound)
                                         : QStringLiteral("larger numbers are refused");
    return QStringLiteral("Writes the number in \"Value\" to the %1 register at once: 0 ... %2 (%3), and logs "
                          "the write.")
        .arg(caption)
        .arg(std::min(bound, holds))
        .arg(above);
}

// bit must be 0 ... 31. The register is 0x1D + (31 - bit) / 8, so bits 31 ... 24 map to 0x1D and
// bits 7 ... 0 map to 0x20. For bit 26 this gives register 0x1D, bit 2, "Q DAC PD".
QString ControlBit(int bit)
{
    const TBitHint& hint = BitHints[bit];
    return QStringLiteral("Control register bit %1 (register 0x%2, bit %3): %4 - %5.\n\"Write to DDS\" sends it.")
        .arg(bit)
        .arg(QString::number(0x1D + (31 - bit) / 8, 16).toUpper())
        .arg(bit % 8)
        .arg(QString::fromUtf8(hint.Name), QString::fromUtf8(hint.Meaning));
}

} // namespace hints

// Must run after the controls exist, since it dereferences every control it names, the chb array
// included.
void TfrmAD9854::SetHints()
{
    // Each watcher sets the first tooltip and then keeps it current. Qt owns the watcher through
    // its button parent, so the result of new is not kept.
    for (const TSelectionHint& hint : SelectionHints)
        new TSelectionHintWatch(this->*hint.button, hint);

    // Walks every push button under the keypad panel. A single-digit caption marks a digit key,
    // Back and Clear get their own tips below, and every other button is taken as a unit key.
    for (QPushButton* button : pnKeyboard->findChildren<QPushButton*>()) {
        const QString caption = button->text();
        if (caption.size() == 1 && caption.front().isDigit())
            button->setToolTip(QStringLiteral("Types the digit %1 into the entry (key %1).").arg(caption));
        else if (button != Button17 && button != btnCear)
            button->setToolTip(UnitKeyHint(caption));
    }
    Button17->setToolTip("Removes the last digit of the entry (Backspace).");
    btnCear->setToolTip("Empties the entry (Escape).");
    lbTempValue->setToolTip("The entry typed on the keypad; the unit keys below apply it.");
    edGoTo->setToolTip("Go to (Ctrl+L): type a value with its unit, e.g. 10.7M, 455k, 1e6, 125 kHz or, for the "
                       "dwell, 20 ms; Enter sets the selected value through the keypad. Escape returns to the keys.");
    // The 32 control-bit check boxes, one per table entry.
    for (int bit = 0; bit < 32; ++bit)
        chb[bit]->setToolTip(hints::ControlBit(bit));

    // Controls whose tip is fixed text. Any control added here must already be built, or the
    // setToolTip call below dereferences a null pointer.
    const struct { QWidget* control; const char* tip; } tips[] = {
        {rbRun, "Starts the output: the single tone, or the sweep with \"Sweep mode ON\" (Ctrl+R).\n"
                "Needs a start frequency above 0 Hz, and for a sweep a stop frequency at or above it; a list "
                "sweep needs only its list."},
        {rbStop, "Stops the output: the generator ends at 0 Hz and its digital section is powered down (Ctrl+.)."},
        {shSweep, "Green while the output runs."},
        {rbOutSimple, "One output: powers the Q DAC down (control register bit 26, Q DAC PD)."},
        {rbOutQuadreture, "I and Q outputs: the Q DAC stays powered (bit 26 clear)."},
        {chkAMP, "Enables the amplitude buttons; RUN then sends the amplitudes shown (0 ... 4095 steps) and "
                 "enables output shaped keying (bit 5, OSK EN).\nTicked or cleared while RUN is on, it takes "
                 "effect at the next RUN."},
        {chkSweepMode, "RUN sweeps from the start to the stop frequency in steps, dwelling at each; enables the "
                       "sweep buttons."},
        {chkReleOn, "NF amplifier relay. While RUN is on it follows the start frequency: on below 300 kHz, off "
                    "from 300 kHz; a click switches it by hand while RUN is on."},
        {chkReleOn2, "Switches the NF amplifier relay at once, whatever RUN."},
        {edSleep, "The dwell of each sweep step, in ms (0 ... 10000 ms)."},
        {btnSleepC, "Sets the dwell of each sweep step to 0 ms."},
        {btnSleepM, "Sets the dwell of each sweep step to the maximum, 10000 ms."},
        {vtnControl, "Packs the 32 boxes into control register bytes 0x1D-0x20 and sends them."},
        {rbMOSE0, "Mode bits 000: single tone."},
        {rbMOSE1, "Mode bits 001: FSK."},
        {rbMOSE2, "Mode bits 010: ramped FSK."},
        {rbMOSE3, "Mode bits 011: chirp."},
        {rbMOSE4, "Mode bits 100: BPSK."},
        {edIntValue, "The number the register buttons write (decimal, or hexadecimal after $ or 0x)."},
        {Memo1, "Every direct register write, newest last."},
        {Edit1, "Reference clock multiplier: 15."},
        {edRefCLK, "Reference clock: 20 MHz, so the system clock is 300 MHz."},
        {edCom, "COM port number (1 ... 255); read when the first frame is sent, so a change takes effect at the "
                "next start."},
        {cbSerialPorts, "The system's serial ports: choosing one maps the COM number to it."},
        {btnRefreshPorts, "Lists the serial ports again, e.g. after plugging in an adapter."},
        {btnReset, "Resets the AD9854."},
        {chkRemote, "Serves SCPI commands on a TCP port (a VISA library or ad9854-ctl drives the panel)."},
        {edRemotePort, "TCP port of the remote commands (1 ... 65535; instruments use 5025)."},
        {btnRemoteApply, "Listens on the port above from now on."},
        {cbPresets, "Name of a preset: pick one to load or delete it, or type a new name to save the present values "
                    "and boxes under it."},
        {btnPresetSave, "Stores the six values and the boxes of this tab under the name above."},
        {btnPresetLoad, "Sets the values and boxes of the named preset; while RUN is on they take effect at once."},
        {btnPresetDelete, "Deletes the named preset."},
    };
    for (const auto& tip : tips)
        tip.control->setToolTip(QString::fromUtf8(tip.tip));
}

// Three lines under the entry: what n, kn and Mn (with a typed sign, +n ...)
// would do with it for the selected value.
void TfrmAD9854::ShowEntryHint()
{
    QStringList lines;
    // One preview per unit key code for the entry, the pending sign and the selected kind.
    for (const std::int32_t key : {14, 15, 16}) {
        const std::string line = uUnitText::UnitKeyPreview(uFnc::EntryText, pendingSign_, key, uFnc::SelectedKind);
        // An empty preview is skipped, so the label can show fewer than three lines.
        if (!line.empty())
            lines << lbEntryHint->fontMetrics().elidedText(QString::fromStdString(line), Qt::ElideRight,
                                                           lbEntryHint->width());
    }
    lbEntryHint->setText(lines.join('\n'));
}
