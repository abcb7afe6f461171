// The mouse wheel steps the selected value by the last unit key's unit.
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>

#include "WindowFixture.h"
#include "logic/uSweep.h"
#include "ui/SweepPanel.h"

namespace {

struct UnitKey {
    std::int32_t code;
    std::int32_t unit;
};
constexpr UnitKey kUnitKeys[] = {
    {14, 1},          {17, 1},          {20, 1},          {14010, 10},      {17010, 10},      {20010, 10},
    {14100, 100},     {17100, 100},     {20100, 100},     {15, 1000},       {18, 1000},       {21, 1000},
    {15010, 10000},   {18010, 10000},   {21010, 10000},   {15100, 100000},  {18100, 100000},  {21100, 100000},
    {16, 1000000},    {19, 1000000},    {22, 1000000},
};

constexpr std::int32_t kBase = 50000000;

} // namespace

TEST_F(WindowTest, WheelRepeatsTheLastUnitKeysUnitAsAddOrSubtract)
{
    TfrmAD9854& w = Start();
    Click({"btn2"});
    for (const UnitKey& key : kUnitKeys) {
        SCOPED_TRACE(key.code);
        uFnc::GeneratorValues.FreqStart = kBase;
        w.LastUnitKey = key.code;
        Wheel(w.pnKeyboard, 120);
        EXPECT_EQ(uFnc::GeneratorValues.FreqStart, kBase + 2 * key.unit);
        Wheel(w.pnKeyboard, -120);
        Wheel(w.pnKeyboard, -120);
        EXPECT_EQ(uFnc::GeneratorValues.FreqStart, kBase - 2 * key.unit);
        EXPECT_EQ(w.vgFreqStart->GetValue(), kBase - 2 * key.unit);
        EXPECT_EQ(w.LastUnitKey, key.code);
    }
}

TEST_F(WindowTest, WheelDoesNothingBeforeAUnitKeyOrWithoutAnEntry)
{
    TfrmAD9854& w = Start();
    uFnc::GeneratorValues.FreqStart = kBase;
    Click({"btn5"});
    Wheel(w.pnKeyboard, 120);
    EXPECT_EQ(uFnc::GeneratorValues.FreqStart, kBase);
    for (const std::int32_t notAUnitKey : {16010, 19100, 11, 0}) {
        w.LastUnitKey = notAUnitKey;
        Wheel(w.pnKeyboard, 120);
        EXPECT_EQ(uFnc::GeneratorValues.FreqStart, kBase) << notAUnitKey;
    }
    Click({"btnKHZ", "btnCear"});
    Wheel(w.pnKeyboard, 120);
    EXPECT_EQ(uFnc::GeneratorValues.FreqStart, 5000);
}

TEST_F(WindowTest, WheelStepsOncePerNotchWhereverThePointerIsOverTheWindow)
{
    TfrmAD9854& w = Start();
    // On a screen that holds the whole page nothing scrolls: the wheel steps
    // wherever the pointer is.
    w.resize(2000, 1500);
    QApplication::processEvents();
    ASSERT_EQ(w.sbBody->verticalScrollBar()->maximum(), 0);
    Click({"btn5", "btnKHZ"});  // 5000, steps of 5000
    QTabBar* tabs = w.pgMain->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    // Fast spins send several notches at once; high-resolution wheels and
    // touchpads send parts of a notch that add up; turning back starts afresh.
    // The tab bar does not turn the pages.
    const struct { QWidget* target; int delta; std::int32_t expected; } turns[] = {
        {w.btnGFreq, 480, 25000},
        {w.vgFreqStart->Cell(3), 40, 25000},
        {w.vgFreqStart->Cell(3), 40, 25000},
        {w.vgFreqStart->Cell(3), 40, 30000},
        {tabs, 60, 30000},
        {w.Panel2, -30, 30000},
        {w.Panel2, -90, 25000},
        {w.Panel2, -119, 25000},
        {w.Panel2, -121, 15000},
    };
    for (const auto& turn : turns) {
        Wheel(turn.target, turn.delta);
        EXPECT_EQ(uFnc::GeneratorValues.FreqStart, turn.expected) << "after " << turn.delta;
    }
    QWheelEvent sideways(QPointF(5, 5), w.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(120, 0), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.pnKeyboard, &sideways);
    EXPECT_EQ(uFnc::GeneratorValues.FreqStart, 15000);
    EXPECT_EQ(w.pgMain->currentWidget(), w.tsGEN);
}

TEST_F(WindowTest, WheelOnOtherTabsStoresNothingAndLeavesTheLogScrolling)
{
    TfrmAD9854& w = Start();
    uFnc::GeneratorValues.FreqStart = kBase;
    Click({"btn5", "btnKHZ"});
    const std::int32_t stored = uFnc::GeneratorValues.FreqStart;
    ShowPage(w.tsCFG);
    Wheel(w.edCom, 120);
    ShowPage(w.tsControl);
    Wheel(w.pnControl2, 120);
    EXPECT_EQ(uFnc::GeneratorValues.FreqStart, stored);

    ASSERT_NE(w.Memo1, nullptr);
    for (int line = 0; line < 200; ++line)
        w.Memo1->appendPlainText(QString("line %1").arg(line));
    w.Memo1->verticalScrollBar()->setValue(0);
    // The pointer over the log, near its corner: on the 800 x 600 offscreen
    // screen the page shows only the log's left part.
    w.sbBody->ensureWidgetVisible(w.Memo1);
    const std::int64_t work = uFnc::WorkValue;
    const QPointF corner(10, 10);
    QWheelEvent overLog(corner, w.Memo1->viewport()->mapToGlobal(corner), QPoint(), QPoint(0, -120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.Memo1->viewport(), &overLog);
    EXPECT_GT(w.Memo1->verticalScrollBar()->value(), 0);
    EXPECT_EQ(uFnc::WorkValue, work);  // no unit key ran
}

// Over what has something to scroll the wheel scrolls it, as everywhere on a
// desktop: the sweep list, and the page on a screen lower than the window
// (the offscreen screen is 800 x 600). The keypad column still steps.
TEST_F(WindowTest, WheelScrollsWhatScrollsUnderThePointerAndStepsOverTheKeypad)
{
    TfrmAD9854& w = Start();
    w.chkSweepMode->setChecked(true);
    w.SweepPanel->cbSweepKind->setCurrentIndex(w.SweepPanel->cbSweepKind->findData(uSweep::skList));
    QStringList lines;
    for (int point = 1; point <= 100; ++point)
        lines << QString("%1 kHz").arg(point);
    w.SweepPanel->edSweepList->setPlainText(lines.join('\n'));
    Click({"btnGFreq", "btn5", "btnKHZ"});  // 5000, steps of 5000
    QScrollBar* page = w.sbBody->verticalScrollBar();
    QScrollBar* list = w.SweepPanel->edSweepList->verticalScrollBar();
    ASSERT_GT(page->maximum(), 0) << "the page fits the screen: nothing to scroll";
    const struct {
        const char* name;
        QWidget* target;
        QScrollBar* scrolled;  // null: nothing scrolls
        std::int32_t value;
    } turns[] = {
        {"sweep list", w.SweepPanel->edSweepList->viewport(), list, 5000},
        {"page", w.btnGFreq, page, 5000},
        {"keypad", w.pnKeyboard, nullptr, 0},
    };
    for (const auto& turn : turns) {
        SCOPED_TRACE(turn.name);
        page->setValue(0);
        w.sbBody->ensureWidgetVisible(turn.target);
        list->setValue(0);
        const int pageAt = page->value();
        // Qt hands a wheel event up from the control under the pointer until
        // one takes it; here it goes straight to the one that would.
        QWidget* taker = turn.scrolled == page ? w.sbBody->viewport() : turn.target;
        const QPointF at = turn.target->mapToGlobal(QRectF(turn.target->rect()).center());
        QWheelEvent wheel(taker->mapFromGlobal(at), at, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(taker, &wheel);
        EXPECT_EQ(page->value() != pageAt, turn.scrolled == page);
        EXPECT_EQ(list->value() != 0, turn.scrolled == list);
        EXPECT_EQ(uFnc::GeneratorValues.FreqStart, turn.value);
    }
}
