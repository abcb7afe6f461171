// The digit-wheel frame on real widgets: steps with carry and borrow, the
// maximum, storing into the generator values, visibility and the button wiring.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "logic/uFnc.h"
#include "tests/support/CapturedErrors.h"
#include "ui/vGen.h"

namespace {

// A sentinel below every frame's range: a generator value still at -1 after a step shows that
// nothing was stored into it.
constexpr std::int32_t Untouched = -1;

// Gives a readable kind name for failure traces.
const char* KindName(TFrameKind kind)
{
    // Indexed by the enum's value, so the six names must stay in the order of TFrameKind's values.
    static const char* const names[] = {"fkFreqStart", "fkAmplI", "fkAmplQ", "fkFreqStop", "fkFreqStep", "fkStepSleep"};
    return names[kind];
}

// A reference, so tests can both read the value a frame of this kind stores and reset it to
// Untouched before a step.
std::int32_t& StoredValue(TFrameKind kind)
{
    return uFnc::GeneratorValues[ValueKindOf(kind)];
}

// The eight cells as read from the left, position 8 first.
std::string Digits(const TvGenerator& frame)
{
    // Reads position 8 first, so position 1 is the rightmost digit: a value of 123 reads
    // "00000123".
    std::string digits;
    for (int position = 8; position >= 1; --position)
        digits += frame.Cell(position)->text().toStdString();
    return digits;
}

// Every test here works on the shared uFnc::GeneratorValues, so the fixture fills them before each
// test and empties them after it.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // All six values start at Untouched so that any store a step makes can be told apart from
        // no store at all.
        uFnc::GeneratorValues = {Untouched, Untouched, Untouched, Untouched, Untouched, Untouched};
        // Errors captured by an earlier test must not count in this one.
        CapturedErrors().clear();
    }
    // Zeroes the values so the Untouched sentinel does not leak into later test programs' cases.
    void TearDown() override { uFnc::GeneratorValues = {}; }

    // A frame set up the way the window sets up its frames.
    TvGenerator& HostedFrame(TFrameKind kind)
    {
        // Parented to host_, which deletes every frame made this way when the fixture ends; a case
        // may therefore make several frames.
        auto* frame = new TvGenerator;
        frame->setParent(&host_);
        frame->setVisible(true);
        // Kind is set before Init, and the layout tests show Init choosing the shown cells for the
        // kind.
        frame->Kind = kind;
        frame->Init();
        return *frame;
    }

    // Records each start-change call with the value stored before it.
    struct StoreCall {
        std::int32_t value;
        std::int32_t storedBefore;
    };
    void RecordStartChanges(TvGenerator& frame)
    {
        // Stores the value handed to the handler together with FreqStart as it is at that moment,
        // so a test can tell whether the store came before or after the handler.
        frame.OnStartChange = [this](std::int32_t& value) { calls_.push_back({value, uFnc::GeneratorValues.FreqStart}); };
    }

    QWidget host_;
    std::vector<StoreCall> calls_;
};

// One click: the frame kind, the value set beforehand, the position clicked and the eight cells
// expected after it.
struct StepCase {
    TFrameKind kind;
    std::int32_t start;
    int position;
    const char* digits;
};

// Lets gtest print a case inside SCOPED_TRACE instead of its raw bytes.
void PrintTo(const StepCase& c, std::ostream* out)
{
    *out << KindName(c.kind) << " at " << c.start << ", position " << c.position;
}

TEST_F(FrameTest, PlusStepsCarryUpwardsAndNeverPassTheMaximum)
{
    // Worked example, fkAmplI 4090 at position 2: tens 9 wraps to 0 and carries hundreds 0 to 1,
    // giving 4100; that exceeds 4095, so the carry is undone and 4000 remains.
    const StepCase cases[] = {
        {fkFreqStart, 9, 1, "00000010"},
        {fkFreqStart, 99999999, 1, "00000000"}, // the top drops the carry
        {fkFreqStart, 95000000, 8, "05000000"},
        {fkFreqStart, 12345678, 5, "12355678"},
        {fkFreqStep, 24999999, 1, "25000000"},
        {fkFreqStep, 25000000, 1, "25000000"},  // step taken back
        {fkFreqStep, 25000000, 7, "25000000"},  // step taken back
        {fkAmplI, 4090, 2, "00004000"},         // tens wrap, carry into hundreds taken back
        {fkAmplQ, 3999, 1, "00004000"},
        {fkAmplI, 4095, 4, "00004095"},
        {fkAmplQ, 0, 5, "00000000"},            // hidden position, still above the maximum
        {fkFreqStop, 99999990, 2, "00000000"},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c));
        TvGenerator& frame = HostedFrame(c.kind);
        // SetValue only draws, so the stored value before the click is still Untouched.
        frame.SetValue(c.start);
        frame.PlusClick(c.position);
        EXPECT_EQ(Digits(frame), c.digits);
        // The click stores what the frame then holds, even when the step was taken back.
        EXPECT_EQ(StoredValue(c.kind), frame.GetValue());
        // Parses the expected cells as a number to check that the frame's own value matches what
        // it draws.
        EXPECT_EQ(frame.GetValue(), std::stoi(c.digits));
    }
}

TEST_F(FrameTest, MinusStepsBorrowOnlyFromAHigherNonZeroDigit)
{
    // Worked example, 10000 minus at position 1: the nearest higher non-zero digit (position 5)
    // lends, and the zeros passed on the way become 9, giving 9999.
    const StepCase cases[] = {
        {fkFreqStart, 0, 8, "00000000"},
        {fkFreqStart, 30000000, 8, "20000000"},
        {fkFreqStart, 10000, 1, "00009999"},
        {fkFreqStart, 100, 2, "00000090"},
        {fkFreqStart, 10000000, 7, "09000000"},
        {fkFreqStop, 5, 3, "00000005"},         // nothing above to lend: unchanged
        {fkFreqStep, 25000000, 1, "24999999"},
        {fkAmplI, 1000, 1, "00000999"},
        {fkAmplQ, 0, 4, "00000000"},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c));
        TvGenerator& frame = HostedFrame(c.kind);
        frame.SetValue(c.start);
        frame.MinusClick(c.position);
        EXPECT_EQ(Digits(frame), c.digits);
        // Stored even when nothing changed: fkFreqStop 5 at position 3 stores 5 over Untouched.
        EXPECT_EQ(StoredValue(c.kind), std::stoi(c.digits));
    }
}

TEST_F(FrameTest, MinusAtZeroStaysZeroAtEveryPosition)
{
    for (TFrameKind kind : {fkFreqStart, fkAmplI, fkFreqStep}) {
        TvGenerator& frame = HostedFrame(kind);
        for (int position = 1; position <= 8; ++position) {
            SCOPED_TRACE(std::string(KindName(kind)) + " position " + std::to_string(position));
            // Reset before each click so that every click on zero must store 0 by itself.
            StoredValue(kind) = Untouched;
            frame.MinusClick(position);
            EXPECT_EQ(Digits(frame), "00000000");
            EXPECT_EQ(StoredValue(kind), 0);
        }
    }
}

// Random clicks on every button: the value stays within range and is always stored.
TEST_F(FrameTest, AnyClickSequenceKeepsTheValueInRangeAndStored)
{
    // A fixed seed makes the click sequence repeatable, so a failing click number can be
    // reproduced.
    std::mt19937 random(20240607);
    for (TFrameKind kind : {fkFreqStart, fkAmplI, fkAmplQ, fkFreqStop, fkFreqStep}) {
        TvGenerator& frame = HostedFrame(kind);
        for (int click = 0; click < 3000; ++click) {
            // Positions 1 to 8, all of them, including those hidden for the amplitude kinds.
            const int position = int(random() % 8) + 1;
            if (random() % 2)
                frame.PlusClick(position);
            else
                frame.MinusClick(position);
            const std::int32_t value = frame.GetValue();
            // ASSERT stops at the first bad click rather than piling up thousands of failures.
            ASSERT_GE(value, 0) << KindName(kind) << " click " << click;
            ASSERT_LE(value, frame.MaxValue()) << KindName(kind) << " click " << click;
            ASSERT_EQ(StoredValue(kind), value) << KindName(kind) << " click " << click;
        }
    }
}

struct ChainCase {
    std::int32_t start;
    bool plus;
    int position;
    std::int32_t final;
    // Counts the start-change calls one click makes.
    std::size_t handlers; // handlers the carry or borrow runs through
};

TEST_F(FrameTest, StartChangeRunsBeforeEachStoreOfTheChain)
{
    // Worked examples: 9 plus at 1 wraps the units and carries into the tens, two calls; 99999999
    // plus at 1 wraps all eight digits, eight calls; 10000 minus at 1 touches positions 1 to 5,
    // five calls; a step with no carry makes one call.
    const ChainCase cases[] = {
        {9, true, 1, 10, 2},
        {99999999, true, 1, 0, 8},
        {5, true, 3, 105, 1},
        {10000, false, 1, 9999, 5},
        {0, false, 1, 0, 1},
    };
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + (c.plus ? " plus " : " minus ") + std::to_string(c.position));
        uFnc::GeneratorValues.FreqStart = Untouched;
        calls_.clear();
        // A fresh fkFreqStart frame for each case, all kept alive by host_ until the test ends.
        TvGenerator& frame = HostedFrame(fkFreqStart);
        RecordStartChanges(frame);
        frame.SetValue(c.start);
        if (c.plus)
            frame.PlusClick(c.position);
        else
            frame.MinusClick(c.position);
        ASSERT_EQ(calls_.size(), c.handlers);
        EXPECT_EQ(calls_.front().storedBefore, Untouched); // the first call sees the old value
        // Every call receives the finished result, never an intermediate digit of the chain.
        for (const StoreCall& call : calls_)
            EXPECT_EQ(call.value, c.final);
        EXPECT_EQ(uFnc::GeneratorValues.FreqStart, c.final);
    }
}

TEST_F(FrameTest, ChangeEventsMayAlterTheStoredValue)
{
    TvGenerator& start = HostedFrame(fkFreqStart);
    TvGenerator& stop = HostedFrame(fkFreqStop);
    int wrongEventCalls = 0;
    // The handler takes the value by reference and what it leaves there is what gets stored.
    start.OnStartChange = [](std::int32_t& value) { value += 1000; };
    start.OnStopChange = [&](std::int32_t&) { ++wrongEventCalls; };
    stop.OnStartChange = [&](std::int32_t&) { ++wrongEventCalls; };
    // stop starts at 0 and its plus at position 8 makes 10000000 before this handler replaces it
    // with 42.
    stop.OnStopChange = [](std::int32_t& value) { value = 42; };

    start.PlusClick(1);
    stop.PlusClick(8);

    EXPECT_EQ(uFnc::GeneratorValues.FreqStart, 1001);
    EXPECT_EQ(start.GetValue(), 1); // the cells keep what they show
    EXPECT_EQ(uFnc::GeneratorValues.FreqStop, 42);
    // Each frame raises only the event of its own kind.
    EXPECT_EQ(wrongEventCalls, 0);
}

TEST_F(FrameTest, SetValueClampsAndShowsWithoutStoring)
{
    struct ShowCase {
        TFrameKind kind;
        std::int32_t value;
        const char* digits;
    };
    // SetValue clamps to between 0 and the kind's maximum: -5 draws zeros, 123456789 draws
    // 99999999, fkFreqStep 30000000 draws 25000000.
    const ShowCase cases[] = {
        {fkFreqStart, -5, "00000000"},
        {fkFreqStart, 123456789, "99999999"},
        {fkFreqStart, 12345678, "12345678"},
        {fkAmplI, 5000, "00004095"},
        {fkAmplQ, 7, "00000007"},
        {fkFreqStop, 1020304, "01020304"},
        {fkFreqStep, 30000000, "25000000"},
    };
    for (const ShowCase& c : cases) {
        SCOPED_TRACE(std::string(KindName(c.kind)) + " " + std::to_string(c.value));
        calls_.clear();
        TvGenerator& frame = HostedFrame(c.kind);
        RecordStartChanges(frame);
        frame.SetValue(99999999); // leftovers must not survive the next SetValue
        frame.SetValue(c.value);
        EXPECT_EQ(Digits(frame), c.digits);
        // Still Untouched: SetValue neither stores nor calls a handler.
        EXPECT_EQ(StoredValue(c.kind), Untouched);
        EXPECT_TRUE(calls_.empty());
    }
}

TEST_F(FrameTest, ClearStoresZeroAndMaxStoresTheKindsMaximum)
{
    struct MaxCase {
        TFrameKind kind;
        std::int32_t max;
    };
    const MaxCase cases[] = {
        {fkFreqStart, 99999999}, {fkAmplI, 4095}, {fkAmplQ, 4095}, {fkFreqStop, 99999999}, {fkFreqStep, 25000000},
    };
    for (const MaxCase& c : cases) {
        SCOPED_TRACE(KindName(c.kind));
        TvGenerator& frame = HostedFrame(c.kind);
        // GetMaxValue is static and answers for any kind, without a frame.
        EXPECT_EQ(TvGenerator::GetMaxValue(c.kind), c.max);
        frame.btnMaxValClick();
        EXPECT_EQ(frame.GetValue(), c.max);
        EXPECT_EQ(StoredValue(c.kind), c.max);
        frame.btnCLRClick();
        EXPECT_EQ(Digits(frame), "00000000");
        EXPECT_EQ(StoredValue(c.kind), 0);
    }
    // fkStepSleep has a maximum of its own, even though no frame of that kind is built here.
    EXPECT_EQ(TvGenerator::GetMaxValue(fkStepSleep), 10000);
}

TEST_F(FrameTest, EditableShowsTheButtonsOfTheShownCellsOnly)
{
    struct LayoutCase {
        TFrameKind kind;
        // The amplitude kinds show four cells, enough for their maximum of 4095.
        int topShown; // highest position whose cell is shown
    };
    for (const LayoutCase& c : {LayoutCase{fkFreqStart, 8}, {fkAmplI, 4}, {fkAmplQ, 4}, {fkFreqStop, 8}, {fkFreqStep, 8}}) {
        SCOPED_TRACE(KindName(c.kind));
        TvGenerator& frame = HostedFrame(c.kind);
        // The point is hidden on every kind that shows fewer than eight cells.
        EXPECT_EQ(frame.lbTecka->isHidden(), c.topShown < 8);
        frame.SetEditable(true);
        for (int position = 1; position <= 8; ++position) {
            const bool hidden = position > c.topShown;
            EXPECT_EQ(frame.Cell(position)->isHidden(), hidden) << "position " << position;
            EXPECT_EQ(frame.PlusButton(position)->isHidden(), hidden) << "position " << position;
            EXPECT_EQ(frame.MinusButton(position)->isHidden(), hidden) << "position " << position;
        }
        EXPECT_FALSE(frame.btnCLR->isHidden());
        EXPECT_FALSE(frame.btnMaxVal->isHidden());

        // Turning editing off hides every step button and C and M, but leaves each cell as Init
        // left it.
        frame.SetEditable(false);
        EXPECT_FALSE(frame.Editable);
        for (int position = 1; position <= 8; ++position) {
            EXPECT_TRUE(frame.PlusButton(position)->isHidden()) << "position " << position;
            EXPECT_TRUE(frame.MinusButton(position)->isHidden()) << "position " << position;
            EXPECT_EQ(frame.Cell(position)->isHidden(), position > c.topShown) << "position " << position;
        }
        EXPECT_TRUE(frame.btnCLR->isHidden());
        EXPECT_TRUE(frame.btnMaxVal->isHidden());
    }
}

TEST_F(FrameTest, HiddenFrameKeepsItsLayout)
{
    // Neither parented nor shown, unlike HostedFrame, so Init and SetEditable act on a frame that
    // has never been visible.
    TvGenerator frame;
    frame.Kind = fkAmplI;
    frame.Init();
    frame.SetEditable(true);
    EXPECT_TRUE(frame.Editable);
    // Here Init for fkAmplI leaves cell 8 and the point unhidden.
    EXPECT_FALSE(frame.Cell(8)->isHidden());
    EXPECT_FALSE(frame.lbTecka->isHidden());
    // Editable is set, yet the buttons stay hidden as they were made.
    EXPECT_TRUE(frame.PlusButton(1)->isHidden());
    EXPECT_TRUE(frame.btnCLR->isHidden());
}

TEST_F(FrameTest, NewFrameIsHiddenWithNamedZeroCellsAndFocuslessButtons)
{
    TvGenerator frame;
    EXPECT_TRUE(frame.isHidden());
    EXPECT_FALSE(frame.Editable);
    EXPECT_EQ(frame.Kind, fkFreqStart);
    EXPECT_FALSE(frame.OnStartChange);
    EXPECT_FALSE(frame.OnStopChange);
    EXPECT_EQ(Digits(frame), "00000000");

    // Indexed by position; entry 0 is unused.
    const char* const suffixes[] = {"", "0000001", "000001", "00001", "0001", "001", "01", "1", "10"};
    for (int position = 1; position <= 8; ++position) {
        const QString suffix = QLatin1String(suffixes[position]);
        EXPECT_EQ(frame.findChild<QLineEdit*>("ed" + suffix), frame.Cell(position));
        EXPECT_EQ(frame.findChild<QToolButton*>("btnP" + suffix), frame.PlusButton(position));
        EXPECT_EQ(frame.findChild<QToolButton*>("btnM" + suffix), frame.MinusButton(position));
        // Cells are read-only, so a digit changes only through the frame's buttons.
        EXPECT_TRUE(frame.Cell(position)->isReadOnly());
    }
    EXPECT_EQ(frame.findChild<QToolButton*>("btnCLR"), frame.btnCLR);
    EXPECT_EQ(frame.findChild<QToolButton*>("btnMaxVal"), frame.btnMaxVal);
    EXPECT_EQ(frame.findChild<QLabel*>("lbTecka"), frame.lbTecka);
    EXPECT_EQ(frame.btnCLR->text(), "C");
    EXPECT_EQ(frame.btnMaxVal->text(), "M");
    EXPECT_EQ(frame.lbTecka->text(), ".");
    // Qt::NoFocus on every tool button, so clicking one leaves keyboard focus where it was.
    for (QToolButton* button : frame.findChildren<QToolButton*>())
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus) << button->objectName().toStdString();
}

TEST_F(FrameTest, DigitsGroupAsTwoPointThreeGapThree)
{
    TvGenerator& frame = HostedFrame(fkFreqStart);
    // Cells run from position 8 at the left to position 1 at the right without overlapping.
    for (int position = 8; position > 1; --position)
        EXPECT_LT(frame.Cell(position)->geometry().right(), frame.Cell(position - 1)->geometry().left());
    // The point sits between positions 7 and 6: two digits, the point, then the other six.
    EXPECT_LT(frame.Cell(7)->geometry().right(), frame.lbTecka->geometry().left());
    EXPECT_LT(frame.lbTecka->geometry().left(), frame.Cell(6)->geometry().left());
    for (int position = 1; position <= 8; ++position) {
        const QRect cell = frame.Cell(position)->geometry();
        // Each plus button lies above its cell and each minus button below it.
        EXPECT_LE(frame.PlusButton(position)->geometry().bottom(), cell.top());
        EXPECT_GE(frame.MinusButton(position)->geometry().top(), cell.bottom());
        // One digit of the cell font fits the cell.
        EXPECT_GE(cell.width(), frame.Cell(position)->fontMetrics().horizontalAdvance(QLatin1Char('8')) + 4);
    }
}

// Hosts are shown: a widget that was never shown delivers its resizes only when shown.
TEST_F(FrameTest, FrameFillsItsHostPanel)
{
    // The host is shown first, because a host that has never been shown delivers its resizes only
    // once it is shown.
    host_.resize(281, 100);
    host_.show();
    TvGenerator& frame = HostedFrame(fkFreqStart);
    // Made after the host is shown, the frame takes the host's whole area at once and follows each
    // later resize.
    EXPECT_EQ(frame.geometry(), host_.rect());
    host_.resize(350, 130);
    EXPECT_EQ(frame.geometry(), host_.rect());

    QWidget otherHost;
    otherHost.resize(200, 90);
    otherHost.show();
    // After a change of parent the frame fills the new parent.
    frame.setParent(&otherHost);
    EXPECT_EQ(frame.geometry(), otherHost.rect());
    host_.resize(400, 140); // the old host no longer moves the frame
    EXPECT_EQ(frame.geometry(), otherHost.rect());
    // Moved back, it fills host_ again, at host_'s size by then (400 x 140).
    frame.setParent(&host_);
    EXPECT_EQ(frame.geometry(), host_.rect());
}

TEST_F(FrameTest, DigitValueCountsOnlyOneToNine)
{
    // Only '1' to '9' give their own number; '0' and every other character give 0.
    const std::pair<char, std::int32_t> cases[] = {
        {'0', 0}, {'1', 1}, {'5', 5}, {'9', 9}, {'a', 0}, {' ', 0}, {'/', 0}, {':', 0}, {'\0', 0},
    };
    for (const auto& [ch, value] : cases)
        EXPECT_EQ(TvGenerator::DigitValue(ch), value) << "character code " << int(ch);
}

// The frame owns its value; the cells only draw it, so text put into a cell
// from outside is not read back and is drawn over at the next step.
TEST_F(FrameTest, ValueIsTheFramesOwnNotTheCellsText)
{
    TvGenerator& frame = HostedFrame(fkFreqStart);
    frame.SetValue(123);
    // The cells' text is changed behind the frame's back; none of it is read back.
    frame.Cell(2)->setText("");
    frame.Cell(3)->setText("12");
    EXPECT_EQ(frame.GetValue(), 123);
    // The step on cell 2 starts from the frame's own 123, giving 133, and redraws every cell.
    EXPECT_FALSE(frame.IncrementDigit(frame.Cell(2)));
    EXPECT_EQ(frame.GetValue(), 133);
    EXPECT_EQ(Digits(frame), "00000133");
}

// Values loaded from the settings file are shown as loaded, outside the
// limits too; a step starts from what the cells show and keeps the limit.
TEST_F(FrameTest, LoadedValuesAreShownUnclamped)
{
    const struct {
        TFrameKind kind;
        std::int32_t loaded;
        const char* digits;
        int position; // plus button clicked
        std::int32_t stored;
    } cases[] = {
        {fkAmplI, 4096, "00004096", 1, 4096}, // 4097 is above 4095: the step is taken back
        {fkAmplI, 5000, "00005000", 4, 5000},
        {fkFreqStep, 30000000, "30000000", 1, 30000000},
        {fkFreqStart, 1234567, "01234567", 1, 1234568},
        {fkFreqStep, -1000, "00000000", 1, 1}, // drawn as the nearest drawable value
        {fkFreqStart, 123456789, "99999999", 8, 9999999}, // 9 at the top wraps to 0, the carry dropped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loaded);
        TvGenerator& frame = HostedFrame(c.kind);
        // Unlike SetValue, ShowLoadedValue keeps the loaded value as it is, beyond the kind's
        // limits too.
        frame.ShowLoadedValue(c.loaded);
        EXPECT_EQ(frame.GetValue(), c.loaded);
        EXPECT_EQ(Digits(frame), c.digits);
        frame.PlusClick(c.position);
        EXPECT_EQ(StoredValue(c.kind), c.stored);
    }
}

TEST_F(FrameTest, RealButtonClicksRunTheGuardedHandlers)
{
    host_.resize(281, 100);
    TvGenerator& frame = HostedFrame(fkFreqStart);
    // The host is shown after the frame is made, so the frame shows with it and real clicks can
    // reach its buttons.
    host_.show();
    frame.SetEditable(true);

    // btnP0000001 steps position 1 and btnP000001 steps position 2: 1 plus 10 makes 11.
    QTest::mouseClick(frame.btnP0000001, Qt::LeftButton);
    QTest::mouseClick(frame.btnP000001, Qt::LeftButton);
    EXPECT_EQ(uFnc::GeneratorValues.FreqStart, 11);
    // btnM000001 takes 10 off position 2 again, leaving 1.
    QTest::mouseClick(frame.btnM000001, Qt::LeftButton);
    EXPECT_EQ(uFnc::GeneratorValues.FreqStart, 1);
    QTest::mouseClick(frame.btnMaxVal, Qt::LeftButton);
    EXPECT_EQ(uFnc::GeneratorValues.FreqStart, 99999999);
    QTest::mouseClick(frame.btnCLR, Qt::LeftButton);
    EXPECT_EQ(uFnc::GeneratorValues.FreqStart, 0);

    // A handler that throws: the click's handler catches the error and records its message in
    // CapturedErrors, so nothing escapes into Qt's event loop.
    frame.OnStartChange = [](std::int32_t&) { throw std::runtime_error("start rejected"); };
    QTest::mouseClick(frame.btnP10, Qt::LeftButton);
    EXPECT_EQ(CapturedErrors(), std::vector<std::string>{"start rejected"});
    // The rejected step stores nothing, so FreqStart keeps the 0 from the clear.
    EXPECT_EQ(uFnc::GeneratorValues.FreqStart, 0);
}

} // namespace
