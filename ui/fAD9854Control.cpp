// Control register editor and direct register panel of the DDS Control tab.
//
// The 32 check boxes are the only editable copy of the AD9854 control register;
// "Write to DDS" packs them into register bytes 0x1D-0x20 and sends register 7.
// The "Next values" group writes single registers from a typed number.
#include "ui/fAD9854.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <string>

#include "logic/uAD9854.h"
#include "logic/uConvertBin.h"
#include "logic/uDirectWrite.h"
#include "ui/DesignScale.h"
#include "ui/DirectRegisterRows.h"
#include "ui/Hints.h"
#include "ui/WindowParts.h"

namespace {

using design::Place;
using design::PlaceLabel;
using design::Px;
using namespace windowparts;

constexpr int BoxSize = 17;

// Left of the box column for byte bit 7 ... byte bit 0.
constexpr std::array<int, 8> BitColumns = {22, 74, 127, 179, 232, 284, 337, 390};

const QColor GreyText(128, 128, 128);
const QColor BlackText(0, 0, 0);

// One control register bit: its name labels (upper row, lower row; a single
// name sits in the lower row, right above the bit number), its state when the
// window is created, whether the user may change it, and its label colours.
struct TBitRow {
    const char* upperName = nullptr;
    const char* lowerName = nullptr;
    bool checked = false;
    bool editable = false;
    bool greyNumber = false;
    bool greyName = false;
};

// Indexed by 31 - bit: the table reads from bit 31 down to bit 0.
constexpr std::array<TBitRow, 32> BitRows = {{
    {.greyNumber = true}, // 31 not used
    {.greyNumber = true}, // 30 not used
    {.greyNumber = true}, // 29 not used
    {.lowerName = "COMP", .checked = true, .greyNumber = true, .greyName = true}, // 28 comparator power-down
    {.upperName = "ALWAYS", .lowerName = "DOWN", .greyNumber = true, .greyName = true}, // 27 reserved, always 0
    {.lowerName = "QDAC", .editable = true}, // 26 Q DAC power-down
    {.lowerName = "DAC", .editable = true}, // 25 DAC power-down
    {.lowerName = "DIG", .checked = true, .editable = true}, // 24 digital power-down
    {.greyNumber = true}, // 23 not used
    {.upperName = "RANGE", .lowerName = "PLL", .greyName = true}, // 22 PLL range
    {.upperName = "BY PASS", .lowerName = "PLL", .greyName = true}, // 21 PLL bypass
    {.lowerName = "MULT4", .greyNumber = true, .greyName = true}, // 20 clock multiplier
    {.lowerName = "MULT3", .checked = true, .greyNumber = true, .greyName = true}, // 19
    {.lowerName = "MULT2", .checked = true, .greyNumber = true, .greyName = true}, // 18
    {.lowerName = "MULT1", .checked = true, .greyNumber = true, .greyName = true}, // 17
    {.lowerName = "MULT0", .checked = true, .greyNumber = true, .greyName = true}, // 16
    {.lowerName = "ACC1", .editable = true}, // 15 clear accumulator 1
    {.lowerName = "ACC2", .editable = true}, // 14 clear accumulator 2
    {.lowerName = "TRIANGLE", .editable = true}, // 13 triangle sweep
    {.upperName = "SRC", .lowerName = "QDAC", .editable = true}, // 12 Q DAC source
    {.lowerName = "MODE2"}, // 11 mode, set by the radios
    {.lowerName = "MODE1"}, // 10
    {.lowerName = "MODE0", .checked = true}, // 9
    {.lowerName = "UP CLK", .greyName = true}, // 8 internal update clock
    {.greyNumber = true}, // 7 not used
    {.upperName = "BY PASS", .lowerName = "INV SINC", .checked = true, .editable = true}, // 6 inverse sinc bypass
    {.lowerName = "QSKEN", .editable = true}, // 5 shaped keying enable
    {.upperName = "QSK", .lowerName = "INT", .editable = true}, // 4 shaped keying internal
    {.greyNumber = true}, // 3 not used
    {.greyNumber = true}, // 2 not used
    {.upperName = "LSB", .lowerName = "FIRST", .greyNumber = true, .greyName = true}, // 1 LSB first
    {.lowerName = "SDO", .greyNumber = true, .greyName = true}, // 0 SDO active
}};

const TBitRow& BitRow(int bit)
{
    return BitRows[31 - bit];
}

// One panel per register byte; panel i holds bits 31-8i down to 24-8i.
struct TBytePanel {
    QFrame* TfrmAD9854::*panel;
    const char* name;
    const char* address;
    int top;
    int height;
    std::array<int, 2> nameRowTops;
    int numberTop;
    int boxTop;
};

const std::array<TBytePanel, 4> BytePanels = {{
    {&TfrmAD9854::Panel3, "Panel3", "0x1D", 1, 101, {25, 42}, 59, 76},
    {&TfrmAD9854::Panel5, "Panel5", "0x1E", 102, 121, {43, 60}, 77, 94},
    {&TfrmAD9854::Panel7, "Panel7", "0x1F", 223, 131, {50, 67}, 84, 101},
    {&TfrmAD9854::Panel8, "Panel8", "0x20", 355, 104, {29, 46}, 63, 80},
}};
constexpr int BytePanelWidth = 433;

// Captions that span several bit columns.
struct THeading {
    int panelIndex;
    int left;
    int top;
    QString caption;
    bool grey;
};

const std::array<THeading, 5>& Headings()
{
    static const std::array<THeading, 5> headings = {{
        {0, 175, 9, "-----------" + QString(21, ' ') + "----- power down " + QString(21, '-'), false},
        {1, 168, 27, QString::fromUtf8("- 4\u00d7 to 20\u00d7 programmable reference clock multiplier -"), true},
        {1, 167, 43, QString(82, '-'), true},
        {2, 15, 51, "------  CLR  --------", false},
        {2, 217, 50, "------------------ mode --------------------", false},
    }};
    return headings;
}

// The read-only clock display in the top row of the 0x1E panel.
struct TClockField {
    QLineEdit* TfrmAD9854::*edit;
    const char* name;
    int left;
    std::int32_t value;
    const char* unit;
    int unitLeft;
};

const std::array<TClockField, 2> ClockFields = {{
    {&TfrmAD9854::Edit1, "Edit1", 228, uAd9854Df::ClockMultiplier, "x Reference clock", 258},
    {&TfrmAD9854::edRefCLK, "edRefCLK", 354, uAd9854Df::ReferenceClockMHz, "MHz", 386},
}};

struct TModeRadio {
    QRadioButton* TfrmAD9854::*radio;
    const char* name;
    const char* caption;
    int left;
    bool checked;
    void (TfrmAD9854::*handler)();
};

const std::array<TModeRadio, 5> ModeRadios = {{
    {&TfrmAD9854::rbMOSE0, "rbMOSE0", "Single", 14, false, &TfrmAD9854::rbMOSE0Click},
    {&TfrmAD9854::rbMOSE1, "rbMOSE1", "FSK", 67, true, &TfrmAD9854::rbMOSE1Click},
    {&TfrmAD9854::rbMOSE2, "rbMOSE2", "Ramped FSK", 115, false, &TfrmAD9854::rbMOSE2Click},
    {&TfrmAD9854::rbMOSE3, "rbMOSE3", "Chrips", 205, false, &TfrmAD9854::rbMOSE3Click},
    {&TfrmAD9854::rbMOSE4, "rbMOSE4", "BSK", 262, false, &TfrmAD9854::rbMOSE4Click},
}};

// The setters take the width of their register; the typed number is passed on
// as that type, so a negative number arrives as its two's complement.
template <typename TValue>
std::function<void(std::int32_t)> AsSetter(void (*setter)(TValue))
{
    return [setter](std::int32_t value) { setter(static_cast<TValue>(value)); };
}

constexpr int RegisterButtonHeight = 28;

// Paints an edit's or memo's background in the window's face colour.
void UseFaceColour(QWidget* widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    widget->setPalette(palette);
}

QLabel* AddLabel(QWidget* parent, const QString& caption, int left, int top, const QColor& colour)
{
    auto* label = new QLabel(caption, parent);
    SetTextColour(label, QPalette::WindowText, colour);
    PlaceLabel(label, left, top);
    return label;
}

// A label whose centre stands on the centre of the box column at `left`.
void AddCentredLabel(QWidget* parent, const QString& caption, int left, int top, const QColor& colour)
{
    QLabel* label = AddLabel(parent, caption, left, top, colour);
    const int centre = Px(left) + Px(BoxSize) / 2;
    label->move(centre - label->width() / 2, label->y());
}

QString BitNumberText(int bit)
{
    // One-digit numbers 9 and 8 carry a leading blank, as designed.
    return bit == 9 || bit == 8 ? QString(" %1").arg(bit) : QString::number(bit);
}

} // namespace

// ---- Building ---------------------------------------------------------------

namespace {

// One raised panel per register byte with its boxes, bit numbers and names.
void BuildBytePanels(TfrmAD9854& window)
{
    for (std::size_t index = 0; index < BytePanels.size(); ++index) {
        const TBytePanel& row = BytePanels[index];
        QFrame* panel = NewPanel(window.pnREG, row.name, Bevel::Raised, {0, row.top, BytePanelWidth, row.height});
        window.*row.panel = panel;
        AddLabel(panel, row.address, 16, 10, BlackText);
        for (int column = 0; column < 8; ++column) {
            const int bit = 31 - 8 * int(index) - column;
            const TBitRow& bitRow = BitRow(bit);
            const int left = BitColumns[column];
            const QColor nameColour = bitRow.greyName ? GreyText : BlackText;
            if (bitRow.upperName)
                AddCentredLabel(panel, bitRow.upperName, left, row.nameRowTops[0], nameColour);
            if (bitRow.lowerName)
                AddCentredLabel(panel, bitRow.lowerName, left, row.nameRowTops[1], nameColour);
            AddCentredLabel(panel, BitNumberText(bit), left, row.numberTop,
                            bitRow.greyNumber ? GreyText : BlackText);

            auto* box = new QCheckBox(panel);
            box->setObjectName(QString("chb%1").arg(bit));
            box->setChecked(bitRow.checked);
            box->setEnabled(bitRow.editable);
            Place(box, left, row.boxTop, BoxSize, BoxSize);
            window.chb[bit] = box;
        }
    }
    for (const THeading& heading : Headings())
        AddLabel(window.*BytePanels[heading.panelIndex].panel, heading.caption, heading.left, heading.top,
                 heading.grey ? GreyText : BlackText);
}

// The clock set-up shown in the 0x1E panel; nothing ever changes it.
void BuildClockDisplay(TfrmAD9854& window)
{
    for (const TClockField& field : ClockFields) {
        auto* edit = new QLineEdit(QString::number(field.value), window.Panel5);
        edit->setObjectName(field.name);
        edit->setEnabled(false);
        edit->setFrame(false);
        UseFaceColour(edit);
        Place(edit, field.left, 4, 25, 19);
        window.*field.edit = edit;
        AddLabel(window.Panel5, field.unit, field.unitLeft, 8, GreyText);
    }
}

void BuildModeGroup(TfrmAD9854& window)
{
    window.GroupBox1 = new QGroupBox("MODE", window.Panel7);
    window.GroupBox1->setObjectName("GroupBox1");
    Place(window.GroupBox1, 101, 3, 313, 41);
    for (const TModeRadio& row : ModeRadios) {
        auto* radio = new QRadioButton(row.caption, window.GroupBox1);
        radio->setObjectName(row.name);
        radio->setChecked(row.checked);
        radio->move(Px(row.left), Px(17));
        radio->adjustSize();
        window.*row.radio = radio;
    }
}

// "Next values": aligned to the right of pnREG at full height, the log at its bottom.
void BuildDirectRegisterPanel(TfrmAD9854& window)
{
    auto* group = new QGroupBox("Next values", window.pnREG);
    window.GroupBox3 = group;
    group->setObjectName("GroupBox3");
    group->setFixedWidth(Px(246));
    auto* regLayout = new QHBoxLayout(window.pnREG);
    regLayout->setContentsMargins(0, 0, 0, 0);
    regLayout->addStretch(1);
    regLayout->addWidget(group);

    window.Label60 = AddLabel(group, "Value", 30, 29, BlackText);
    window.Label60->setObjectName("Label60");
    window.edIntValue = new QLineEdit("5", group);
    window.edIntValue->setObjectName("edIntValue");
    Place(window.edIntValue, 66, 25, 140, 21);
    for (const TRegisterButton& row : RegisterButtons()) {
        window.*row.button =
            NewSpeedButton(group, row.name, row.caption, {row.left, row.top, row.width, RegisterButtonHeight});
        (window.*row.button)->setToolTip(hints::RegisterButton(row.caption, row.command));
    }
    window.chkReleOn2 = NewControl<QCheckBox>(group, "chkReleOn2", "NF Amplifier ON", {16, 216, 97, 17});

    auto* memo = new QPlainTextEdit(group);
    window.Memo1 = memo;
    memo->setObjectName("Memo1");
    memo->setReadOnly(true);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setFrameShape(QFrame::NoFrame);
    UseFaceColour(memo);
    memo->setFixedHeight(Px(282));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setContentsMargins(Px(2), Px(2), Px(2), Px(2));
    groupLayout->addStretch(1);
    groupLayout->addWidget(memo);
}

} // namespace

const std::array<TRegisterButton, 10>& RegisterButtons()
{
    using namespace uAD9854;
    static const std::array<TRegisterButton, 10> buttons = {{
        {&TfrmAD9854::btnTPhase1, "btnTPhase1", "Phase1", 12, 64, 85, cmdPhase1, &TfrmAD9854::btnTPhase1Click,
         AsSetter(SetPhase1), "PHASe1"},
        {&TfrmAD9854::btnTPhase2, "btnTPhase2", "Phase2", 12, 92, 85, cmdPhase2, &TfrmAD9854::btnTPhase2Click,
         AsSetter(SetPhase2), "PHASe2"},
        {&TfrmAD9854::btnTFreq1, "btnTFreq1", "Freq1", 12, 120, 85, cmdFrequency1, &TfrmAD9854::btnTFreq1Click,
         AsSetter(SetFrequency1), "FREQuency1"},
        {&TfrmAD9854::btnTFreq2, "btnTFreq2", "Freq2", 12, 148, 85, cmdFrequency2, &TfrmAD9854::btnTFreq2Click,
         AsSetter(SetFrequency2), "FREQuency2"},
        {&TfrmAD9854::btnTDelta, "btnTDelta", "DeltaFreq", 13, 176, 85, cmdDeltaFrequency, &TfrmAD9854::btnTDeltaClick,
         AsSetter(SetDeltaFrequency), "DFRequency"},
        {&TfrmAD9854::btnTRampClock, "btnTRampClock", "RampRateClock", 100, 65, 100, cmdRampRateClock,
         &TfrmAD9854::btnTRampClockClick, AsSetter(SetRampRateClock), "RCLock"},
        {&TfrmAD9854::btnTRampRate, "btnTRampRate", "OSKeyRampRate", 100, 93, 100, cmdOSKRampRate,
         &TfrmAD9854::btnTRampRateClick, AsSetter(SetOSKRampRate), "ORATe"},
        {&TfrmAD9854::btnTQDAC, "btnTQDAC", "QDAC", 100, 121, 85, cmdQDAC, &TfrmAD9854::btnTQDACClick,
         AsSetter(SetQDAC), "QDAC"},
        {&TfrmAD9854::btnTAmplI, "btnTAmplI", "Amplitude I", 101, 148, 85, cmdAmplitudeI, &TfrmAD9854::btnTAmplIClick,
         AsSetter(SetAmplitudeI), "IAMPlitude"},
        {&TfrmAD9854::btnTAmplQ, "btnTAmplQ", "Amplitude Q", 101, 176, 85, cmdAmplitudeQ, &TfrmAD9854::btnTAmplQClick,
         AsSetter(SetAmplitudeQ), "QAMPlitude"},
    }};
    return buttons;
}

void TfrmAD9854::BuildControlTab()
{
    pnREG = NewPanel(tsControl, "pnREG", Bevel::None);
    QLayout* tabLayout = tsControl->layout() ? tsControl->layout() : new QVBoxLayout(tsControl);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    tabLayout->addWidget(pnREG);

    BuildBytePanels(*this);
    BuildClockDisplay(*this);
    BuildModeGroup(*this);
    BuildDirectRegisterPanel(*this);
}

void TfrmAD9854::ConnectControlTab()
{
    ConnectClick(vtnControl, this, &TfrmAD9854::vtnControlClick);
    for (const TModeRadio& row : ModeRadios)
        ConnectChecked(this->*row.radio, this, row.handler);
    ConnectChecked(rbOutSimple, this, &TfrmAD9854::rbOutSimpleClick);
    ConnectChecked(rbOutQuadreture, this, &TfrmAD9854::rbOutQuadretureClick);
    for (const TRegisterButton& row : RegisterButtons())
        ConnectClick(this->*row.button, this, row.handler);
}

// ---- Control register editor -----------------------------------------------

std::string TfrmAD9854::CheckBoxBit(const QCheckBox* box)
{
    return box->isChecked() ? "1" : "0";
}

void TfrmAD9854::WriteControlRegister()
{
    for (int byte = 0; byte < 4; ++byte) {
        const int highestBit = 31 - 8 * byte;
        std::string bits;
        for (int bit = highestBit; bit > highestBit - 8; --bit)
            bits += CheckBoxBit(chb[bit]);
        uAD9854::RegisterImage[uAd9854Df::Registers[uAD9854::cmdControl].Address + byte] =
            static_cast<std::uint8_t>(uConvertBin::BinToInt(bits) & 0xFF);
    }
    uAD9854::WriteRegister(uAD9854::cmdControl);
}

void TfrmAD9854::vtnControlClick()
{
    WriteControlRegister();
}

void TfrmAD9854::SetModeBoxes(bool mode2, bool mode1, bool mode0)
{
    chb[uAD9854::crMode2]->setChecked(mode2);
    chb[uAD9854::crMode1]->setChecked(mode1);
    chb[uAD9854::crMode0]->setChecked(mode0);
}

void TfrmAD9854::rbMOSE0Click()
{
    if (rbMOSE0->isChecked())
        SetModeBoxes(false, false, false);
}

void TfrmAD9854::rbMOSE1Click()
{
    SetModeBoxes(false, false, true);
}

void TfrmAD9854::rbMOSE2Click()
{
    SetModeBoxes(false, true, false);
}

void TfrmAD9854::rbMOSE3Click()
{
    SetModeBoxes(false, true, true);
}

void TfrmAD9854::rbMOSE4Click()
{
    SetModeBoxes(true, false, false);
}

// Simple output powers the Q DAC down; quadrature needs it.
void TfrmAD9854::rbOutSimpleClick()
{
    chb[uAD9854::crQDacPowerDown]->setChecked(true);
}

void TfrmAD9854::rbOutQuadretureClick()
{
    chb[uAD9854::crQDacPowerDown]->setChecked(false);
}

// ---- Direct register panel -------------------------------------------------

void TfrmAD9854::AppendLogLine(const QString& line)
{
    // Each line goes below the last one, so the memo's initial empty line stays
    // first (appendPlainText would fill an empty document's only line instead).
    QTextCursor cursor(Memo1->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock();
    cursor.insertText(line);
    QScrollBar* scroll = Memo1->verticalScrollBar();
    scroll->setValue(scroll->maximum());
}

void TfrmAD9854::WriteDirectRegister(QToolButton* button, uAD9854::TCommand command,
                                     const std::function<void(std::int32_t)>& setter)
{
    const uDirectWrite::TDirectWrite write =
        uDirectWrite::Plan(command, button->text().toStdString(), edIntValue->text().toStdString());
    // Logged before sending, so the line stays when the setter refuses or the port fails.
    AppendLogLine(QString::fromStdString(write.Log));
    if (write.Write)
        setter(write.Value);
}

void TfrmAD9854::WriteDirectRegisterOf(QToolButton* TfrmAD9854::*button)
{
    const auto& rows = RegisterButtons();
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [button](const TRegisterButton& candidate) { return candidate.button == button; });
    WriteDirectRegister(this->*row->button, row->command, row->setter);
}

void TfrmAD9854::btnTFreq1Click() { WriteDirectRegisterOf(&TfrmAD9854::btnTFreq1); }
void TfrmAD9854::btnTFreq2Click() { WriteDirectRegisterOf(&TfrmAD9854::btnTFreq2); }
void TfrmAD9854::btnTDeltaClick() { WriteDirectRegisterOf(&TfrmAD9854::btnTDelta); }
void TfrmAD9854::btnTPhase1Click() { WriteDirectRegisterOf(&TfrmAD9854::btnTPhase1); }
void TfrmAD9854::btnTPhase2Click() { WriteDirectRegisterOf(&TfrmAD9854::btnTPhase2); }
void TfrmAD9854::btnTAmplIClick() { WriteDirectRegisterOf(&TfrmAD9854::btnTAmplI); }
void TfrmAD9854::btnTAmplQClick() { WriteDirectRegisterOf(&TfrmAD9854::btnTAmplQ); }
void TfrmAD9854::btnTRampClockClick() { WriteDirectRegisterOf(&TfrmAD9854::btnTRampClock); }
void TfrmAD9854::btnTRampRateClick() { WriteDirectRegisterOf(&TfrmAD9854::btnTRampRate); }
void TfrmAD9854::btnTQDACClick() { WriteDirectRegisterOf(&TfrmAD9854::btnTQDAC); }
