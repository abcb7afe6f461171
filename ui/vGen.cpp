/*
 * Keeps one generator value in value_ and draws it digit by digit into eight read-only cells, laid
 * out from the Columns table, which also fills both the named members and the position-indexed
 * arrays. The plus and minus handlers change one digit through IncrementDigit or DecrementDigit,
 * call themselves for the next position on a carry or an allowed borrow, and end in StoreValue.
 * StoreValue runs the start or stop hook, writes uFnc::GeneratorValues and then calls
 * OnValueStored. SetHints and UpdateLayout read Kind, so hints, captions and visible cells follow
 * the Kind set when Init runs. An event filter on the parent widget keeps the frame sized to it.
 */
#include "ui/vGen.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

#include "logic/uAd9854Df.h"
#include "logic/uFnc.h"
#include "logic/uUnitText.h"
#include "platform/ErrorDisplay.h"
#include "ui/DesignScale.h"

namespace {

// Counts digits by dividing by 10 while the value is 10 or more: 4095 goes 409, 40, 4, giving 4;
// zero and negative values give 1.
constexpr int DecimalDigits(std::int32_t value)
{
    int digits = 1;
    for (; value >= 10; value /= 10)
        ++digits;
    return digits;
}

// Eight cells hold the largest frequency; an amplitude frame shows as many as
// the largest amplitude has digits (4095: four).
constexpr int TopPosition = DecimalDigits(uAd9854Df::MaxFrequencyHz);
// Positions above this one are hidden by ShowHighCells for the amplitude kinds.
constexpr int AmplitudeTopPosition = DecimalDigits(uAd9854Df::MaxAmplitude);
// Columns and Weight have nine entries each, index 0 unused, so this check keeps them matched to
// the eight positions.
static_assert(TopPosition == 8, "the frame's form has eight digit columns");

// Designed places (pixels at the 8-point design font).
constexpr int CellTop = 25, CellWidth = 18, CellHeight = 35;
constexpr int PlusTop = 6, MinusTop = 66, StepWidth = 17, StepHeight = 15;
constexpr int PointLeft = 49;
constexpr int SideLeft = 220, ClearTop = 6, MaxTop = 24, SideWidth = 23, SideHeight = 17;
constexpr int DigitPixels = 23;
constexpr int UnitTop = 83, UnitPixels = 10;

// Weight[p] is 10 to the power p-1, the value of one unit in position p; DigitAt, SetDigit and the
// hints index it by position.
constexpr std::array<std::int32_t, 9> Weight = {0, 1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

// One digit column: its cell with the plus button above and the minus button below.
struct DigitColumn {
    const char* suffix; // the weight in MHz as the control names spell it
    int left;           // designed x of the cell
    // Member pointers let CreateControls set the named member of each column in the same loop that
    // fills the arrays.
    QLineEdit* TvGenerator::*cell;
    QToolButton* TvGenerator::*plus;
    QToolButton* TvGenerator::*minus;
};

// Index = position (1 = 1 Hz digit); index 0 unused.
const std::array<DigitColumn, 9> Columns = {{
    {},
    {"0000001", 178, &TvGenerator::ed0000001, &TvGenerator::btnP0000001, &TvGenerator::btnM0000001},
    {"000001", 157, &TvGenerator::ed000001, &TvGenerator::btnP000001, &TvGenerator::btnM000001},
    {"00001", 136, &TvGenerator::ed00001, &TvGenerator::btnP00001, &TvGenerator::btnM00001},
    {"0001", 102, &TvGenerator::ed0001, &TvGenerator::btnP0001, &TvGenerator::btnM0001},
    {"001", 81, &TvGenerator::ed001, &TvGenerator::btnP001, &TvGenerator::btnM001},
    {"01", 60, &TvGenerator::ed01, &TvGenerator::btnP01, &TvGenerator::btnM01},
    {"1", 26, &TvGenerator::ed1, &TvGenerator::btnP1, &TvGenerator::btnM1},
    {"10", 5, &TvGenerator::ed10, &TvGenerator::btnP10, &TvGenerator::btnM10},
}};

QString ControlName(const char* prefix, const char* suffix)
{
    return QLatin1String(prefix) + QLatin1String(suffix);
}

QLineEdit* CreateCell(QWidget* parent, const QString& name, int left)
{
    // Read-only, so a digit changes only through the buttons; the base colour is taken from the
    // button colour so the cell has no field look.
    auto* cell = new QLineEdit(QStringLiteral("0"), parent);
    cell->setObjectName(name);
    cell->setReadOnly(true);
    cell->setFrame(false);
    cell->setAlignment(Qt::AlignCenter);
    cell->setFont(design::Font(DigitPixels));
    QPalette palette = cell->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    cell->setPalette(palette);
    design::Place(cell, left, CellTop, CellWidth, CellHeight);
    return cell;
}

// A speed button: never takes the keyboard focus, hidden until the frame is editable.
QToolButton* CreateSpeedButton(QWidget* parent, const QString& name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::NoFocus);
    button->setVisible(false);
    return button;
}

QToolButton* CreateStepButton(QWidget* parent, const QString& name, Qt::ArrowType arrow, int left, int top)
{
    // Step buttons share the cell's x, so each column's plus, cell and minus line up.
    QToolButton* button = CreateSpeedButton(parent, name);
    button->setArrowType(arrow);
    design::Place(button, left, top, StepWidth, StepHeight);
    return button;
}

QToolButton* CreateSideButton(QWidget* parent, const char* name, const char* caption, int top)
{
    // Both side buttons share SideLeft and size and differ only in top.
    QToolButton* button = CreateSpeedButton(parent, QLatin1String(name));
    button->setText(QLatin1String(caption));
    design::Place(button, SideLeft, top, SideWidth, SideHeight);
    return button;
}

// The largest number the eight cells can draw.
constexpr std::int32_t DrawableMaximum = Weight[TopPosition] * 10 - 1;
} // namespace

TvGenerator::TvGenerator(QWidget* parent) : QFrame(parent)
{
    // Starts hidden; FollowParent installs the resize filter at once when a parent is given here.
    setFrameShape(QFrame::NoFrame);
    CreateControls();
    ConnectButtons();
    setVisible(false);
    FollowParent();
}

void TvGenerator::CreateControls()
{
    for (int position = 1; position <= TopPosition; ++position) {
        const DigitColumn& column = Columns[position];
        // The chained assignment stores the same pointer in the array slot and in the named
        // member.
        cells_[position] = this->*column.cell = CreateCell(this, ControlName("ed", column.suffix), column.left);
        plus_[position] = this->*column.plus =
            CreateStepButton(this, ControlName("btnP", column.suffix), Qt::UpArrow, column.left, PlusTop);
        minus_[position] = this->*column.minus =
            CreateStepButton(this, ControlName("btnM", column.suffix), Qt::DownArrow, column.left, MinusTop);
    }
    lbTecka = new QLabel(QStringLiteral("."), this);
    lbTecka->setObjectName(QStringLiteral("lbTecka"));
    lbTecka->setFont(design::Font(DigitPixels));
    design::PlaceLabel(lbTecka, PointLeft, CellTop);
    btnCLR = CreateSideButton(this, "btnCLR", "C", ClearTop);
    btnMaxVal = CreateSideButton(this, "btnMaxVal", "M", MaxTop);

    // Each caption is centred under the cells of its digit group.
    const QString steps = QStringLiteral("steps (max %1)").arg(uAd9854Df::MaxAmplitude);
    // from and to are positions, from being the higher one with the smaller x; MHz spans the left
    // edge of position 8 (5) to the right edge of position 7 (26 + 18 = 44), centre about 24
    // designed pixels.
    const struct { QLabel* TvGenerator::*label; const char* name; QString caption; int from, to; } units[] = {
        {&TvGenerator::lbUnitMHz, "lbUnitMHz", QStringLiteral("MHz"), 8, 7},
        {&TvGenerator::lbUnitkHz, "lbUnitkHz", QStringLiteral("kHz"), 6, 4},
        {&TvGenerator::lbUnitHz, "lbUnitHz", QStringLiteral("Hz"), 3, 1},
        {&TvGenerator::lbUnitSteps, "lbUnitSteps", steps, 4, 1},
    };
    for (const auto& unit : units) {
        auto* label = new QLabel(unit.caption, this);
        label->setObjectName(QLatin1String(unit.name));
        label->setFont(design::Font(UnitPixels));
        label->adjustSize();
        // Computed in scaled pixels, and the label is sized by adjustSize first, so half its real
        // width is taken off the centre.
        const int centre = (design::Px(Columns[unit.from].left) + design::Px(Columns[unit.to].left + CellWidth)) / 2;
        label->move(centre - label->width() / 2, design::Px(UnitTop));
        label->setVisible(false);
        this->*unit.label = label;
    }
}

void TvGenerator::ShowUnits()
{
    // A kind that is neither a frequency nor in steps, such as fkStepSleep, shows no caption at
    // all.
    const bool frequency = uFnc::IsFrequencyKind(ValueKindOf(Kind));
    const bool amplitude = uFnc::UnitOf(ValueKindOf(Kind)) == uFnc::vuSteps;
    for (QLabel* label : {lbUnitMHz, lbUnitkHz, lbUnitHz})
        label->setVisible(frequency);
    lbUnitSteps->setVisible(amplitude);
}

// What each button does, in the frame's unit and within its maximum.
void TvGenerator::SetHints()
{
    const std::int32_t kind = ValueKindOf(Kind);
    // The weight is formatted in the unit of the frame's value kind, so the hint text matches the
    // captions.
    const auto amount = [kind](std::int32_t weight) { return QString::fromStdString(uUnitText::Value(kind, weight)); };
    const QString max = amount(MaxValue());
    for (int position = 1; position <= TopPosition; ++position) {
        cells_[position]->setToolTip(QStringLiteral("The %1 digit.").arg(amount(Weight[position])));
        plus_[position]->setToolTip(
            QStringLiteral("+%1: steps this digit up, carrying into the one above; never past %2.")
                .arg(amount(Weight[position]), max));
        minus_[position]->setToolTip(
            QStringLiteral("-%1: steps this digit down, borrowing from the one above; never below 0.")
                .arg(amount(Weight[position])));
    }
    btnCLR->setToolTip(QStringLiteral("C: sets the value to 0."));
    btnMaxVal->setToolTip(QStringLiteral("M: sets the value to its maximum, %1.").arg(max));
}

void TvGenerator::ConnectButtons()
{
    // The position is captured by value, so each button's handler keeps its own position after the
    // loop moves on.
    const auto guarded = [this](void (TvGenerator::*handler)(int), int position) {
        return [this, handler, position] { platform::RunGuarded([&] { (this->*handler)(position); }); };
    };
    for (int position = 1; position <= TopPosition; ++position) {
        connect(plus_[position], &QToolButton::clicked, this, guarded(&TvGenerator::PlusClick, position));
        connect(minus_[position], &QToolButton::clicked, this, guarded(&TvGenerator::MinusClick, position));
    }
    connect(btnCLR, &QToolButton::clicked, this, [this] { platform::RunGuarded([this] { btnCLRClick(); }); });
    connect(btnMaxVal, &QToolButton::clicked, this, [this] { platform::RunGuarded([this] { btnMaxValClick(); }); });
}

// ---- Filling the host panel -------------------------------------------------

bool TvGenerator::event(QEvent* event)
{
    // The old parent drops the filter before the change, so its later resizes no longer move this
    // frame.
    if (event->type() == QEvent::ParentAboutToChange && parentWidget())
        parentWidget()->removeEventFilter(this);
    // After the change the new parent gets the filter and the frame is fitted to it at once.
    if (event->type() == QEvent::ParentChange)
        FollowParent();
    return QFrame::event(event);
}

bool TvGenerator::eventFilter(QObject* watched, QEvent* event)
{
    // Only resizes of the current parent refit the frame; the event is still passed on and never
    // swallowed.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        FillParent();
    return QFrame::eventFilter(watched, event);
}

void TvGenerator::FollowParent()
{
    if (!parentWidget())
        return;
    parentWidget()->installEventFilter(this);
    FillParent();
}

void TvGenerator::FillParent()
{
    // contentsRect leaves out the parent's own frame; with a layout present the geometry is left
    // to it.
    if (!parentWidget()->layout())
        setGeometry(parentWidget()->contentsRect());
}

// ---- Kind and layout --------------------------------------------------------

void TvGenerator::Init()
{
    SetHints();
    UpdateLayout();
    ClearDigits();
}

std::int32_t TvGenerator::GetMaxValue(TFrameKind kind)
{
    return uFnc::MaxValueOf(ValueKindOf(kind));
}

std::int32_t TvGenerator::MaxValue() const
{
    return GetMaxValue(Kind);
}

void TvGenerator::UpdateLayout()
{
    // A hidden frame keeps its old visibility of cells and buttons; SetEditable on it only stores
    // the flag until the next UpdateLayout while shown.
    if (isHidden())
        return;
    switch (Kind) {
    case fkAmplI:
    case fkAmplQ:
        ShowHighCells(false);
        break;
    case fkFreqStart:
    case fkFreqStop:
    case fkFreqStep:
        ShowHighCells(true);
        break;
    default:
        break;
    }
    ShowUnits();
    for (int position = 1; position <= TopPosition; ++position) {
        // Depends on ShowHighCells having run, so the hidden high cells of an amplitude kind also
        // lose their buttons.
        const bool shown = Editable && !cells_[position]->isHidden();
        plus_[position]->setVisible(shown);
        minus_[position]->setVisible(shown);
    }
    btnCLR->setVisible(Editable);
    btnMaxVal->setVisible(Editable);
}

void TvGenerator::ShowHighCells(bool show)
{
    for (int position = AmplitudeTopPosition + 1; position <= TopPosition; ++position)
        cells_[position]->setVisible(show);
    lbTecka->setVisible(show);
}

void TvGenerator::SetEditable(bool flag)
{
    Editable = flag;
    UpdateLayout();
}

// ---- Value ------------------------------------------------------------------

void TvGenerator::SetValue(std::int32_t value)
{
    // MaxValue depends on Kind, so the same value may be clamped differently for another kind.
    ShowLoadedValue(std::clamp(value, 0, MaxValue()));
}

void TvGenerator::ShowLoadedValue(std::int32_t value)
{
    value_ = value;
    DrawCells();
}

void TvGenerator::ClearDigits()
{
    ShowLoadedValue(0);
}

// A value the cells cannot draw (negative, or more than eight digits, only
// ever loaded from the settings file) is drawn as the nearest one they can.
void TvGenerator::DrawCells()
{
    // Example: value 1234567 draws 7 in position 1 up to 1 in position 7, and 0 in position 8.
    std::int32_t shown = std::clamp(value_, 0, DrawableMaximum);
    for (int position = 1; position <= TopPosition; ++position, shown /= 10)
        cells_[position]->setText(QString(QChar(char('0' + shown % 10))));
}

std::int32_t TvGenerator::DigitAt(int position) const
{
    // Example: value 1234567 at position 3 gives 1234567 / 100 = 12345, then 12345 % 10 = 5.
    return std::clamp(value_, 0, DrawableMaximum) / Weight[position] % 10;
}

// A step starts from what the cells show.
void TvGenerator::SetDigit(int position, std::int32_t digit)
{
    const std::int32_t shown = std::clamp(value_, 0, DrawableMaximum);
    // Example: shown 1234567, position 3, digit 6 adds (6 - 5) * 100, giving 1234667; a value
    // beyond the drawable range is clamped first, so the step starts from the drawn digits.
    ShowLoadedValue(shown + (digit - DigitAt(position)) * Weight[position]);
}

std::int32_t TvGenerator::DigitValue(char ch)
{
    // '0' and any non-digit character both give 0.
    return ch >= '1' && ch <= '9' ? ch - '0' : 0;
}

int TvGenerator::PositionOf(const QLineEdit* cell) const
{
    // The search starts at index 1 so the empty slot 0 never matches; a cell not in this frame
    // gives 0.
    const auto found = std::find(cells_.begin() + 1, cells_.end(), cell);
    return found == cells_.end() ? 0 : int(found - cells_.begin());
}

// ---- Steps ------------------------------------------------------------------

bool TvGenerator::IncrementDigit(QLineEdit* cell)
{
    const int position = PositionOf(cell);
    // A 9 wraps to 0 and reports the carry for the caller to add. Example with maximum 4095: plus
    // at position 1 on 4095 makes 4096, which is over, so it goes back to 4095.
    std::int32_t digit = DigitAt(position) + 1;
    const bool carry = digit > 9;
    if (carry)
        digit = 0;
    SetDigit(position, digit);
    if (GetValue() > MaxValue())
        DecrementDigit(cell); // take the step back; its borrow flag means nothing here
    return carry;
}

bool TvGenerator::DecrementDigit(QLineEdit* cell)
{
    const int position = PositionOf(cell);
    // A 0 wraps to 9 and reports the borrow; the value is 9 units of this position higher until
    // the caller passes the borrow on or resets the cell.
    std::int32_t digit = DigitAt(position) - 1;
    const bool borrow = digit < 0;
    if (borrow)
        digit = 9;
    SetDigit(position, digit);
    return borrow;
}

// A borrow may go on only when a higher position has something to lend; so the
// chain always ends at a non-zero digit and the value never goes below 0. The
// top position has nothing above it and always answers false.
bool TvGenerator::BorrowAllowed(QLineEdit* cell) const
{
    const int position = PositionOf(cell);
    if (position == 0)
        return false;
    // Any non-zero digit above the position is enough, since the chain runs up to it.
    for (int higher = position + 1; higher <= TopPosition; ++higher)
        if (DigitAt(higher) != 0)
            return true;
    return false;
}

// ---- Click handlers ---------------------------------------------------------

// A carry runs the next plus handler in full, so every handler of the chain stores.
void TvGenerator::PlusClick(int position)
{
    const bool carry = IncrementDigit(cells_[position]);
    if (carry && position < TopPosition)
        PlusClick(position + 1);
    StoreValue();
}

// A passed-on borrow runs the next minus handler in full; a refused one puts the
// wrapped cell back to 0, which leaves the value as it was.
void TvGenerator::MinusClick(int position)
{
    QLineEdit* cell = cells_[position];
    // Example: value 1000, minus at position 1 gives 1009, then 1099 and 1999 through the borrows,
    // and position 4 then goes from 1 to 0, leaving 999. On 0 the borrow is refused and the cell
    // goes back to 0.
    if (DecrementDigit(cell)) {
        if (position < TopPosition && BorrowAllowed(cell))
            MinusClick(position + 1);
        else
            SetDigit(position, 0);
    }
    StoreValue();
}

void TvGenerator::btnCLRClick()
{
    ClearDigits();
    StoreValue();
}

void TvGenerator::btnMaxValClick()
{
    // MaxValue already lies in the clamp range, so this only redraws it.
    SetValue(MaxValue());
    StoreValue();
}

// ---- Storing ----------------------------------------------------------------

void TvGenerator::StoreValue()
{
    // The hook gets this local copy by reference; what it leaves there is what GeneratorValues
    // receives, while value_ and the cells keep the stepped value.
    std::int32_t value = GetValue();
    switch (Kind) {
    case fkFreqStart:
        if (OnStartChange)
            OnStartChange(value);
        break;
    case fkFreqStop:
        if (OnStopChange)
            OnStopChange(value);
        break;
    case fkAmplI:
    case fkAmplQ:
    // These kinds store with no hook before it.
    case fkFreqStep:
        break;
    default:
        return; // no generator value behind this kind
    }
    // GeneratorValues is indexed by the 1-based value kind; fkStepSleep left through default
    // above, so nothing is stored for it and OnValueStored is not called.
    uFnc::GeneratorValues[ValueKindOf(Kind)] = value;
    if (OnValueStored)
        OnValueStored();
}
