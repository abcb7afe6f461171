// The DDS Control tab on a real window: the control register editor and the
// direct register panel, checked by the frames that reach a pseudo-terminal
// standing in for the board.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QToolButton>
#include <memory>
#include <set>
#include <sstream>

#include "logic/uAD9854.h"
#include "logic/uFnc.h"
#include "tests/support/CapturedErrors.h"
#include "tests/support/SharedState.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/TempConfigHome.h"
#include "ui/fAD9854.h"

namespace {

// The full text of a frame from its first seven bytes, with its check byte.
std::string Frame(const std::string& firstSeven)
{
    // Value-initialised, so the frame starts as all zeros.
    uAD9854::CommandFrame frame{};
    std::istringstream bytes(firstSeven);
    for (std::size_t i = 0; i < 7; ++i) {
        unsigned value = 0;
        // Hex tokens separated by spaces. A missing token reads as 0, because a failed extraction
        // stores zero.
        bytes >> std::hex >> value;
        frame[i] = static_cast<std::uint8_t>(value);
    }
    frame[7] = uFnc::Crc8(frame.data(), 7);
    return FrameText(frame);
}

std::string ControlFrame(const std::string& fourBytes)
{
    // The control command code, its four bytes, then two zero data bytes.
    return Frame("07 " + fourBytes + " 00 00");
}


// The control bits whose boxes are enabled; the other 22 of the 32 boxes must be disabled.
const std::set<int> EditableBits = {26, 25, 24, 15, 14, 13, 12, 6, 5, 4};

class ControlTabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Shared state is reset before and after each test, so no test sees another's register
        // image or errors.
        ResetSharedState();
        // Points the panel's port 5 at the pseudo-terminal, so frames the panel sends can be read
        // back as the board would get them.
        RouteComPortTo(5, board_.DevicePath());
        window_ = std::make_unique<TfrmAD9854>();
        window_->show();  // the first show runs FormShow
        QCoreApplication::processEvents();
        // Errors raised while the window started are dropped, so each test sees only its own.
        CapturedErrors().clear();
    }

    void TearDown() override
    {
        // The window is destroyed before the shared state is reset.
        window_.reset();
        ResetSharedState();
    }

    template <class Control>
    Control* Find(const char* name) const
    {
        auto* control = window_->findChild<Control*>(name);
        // A missing control fails the test here but is still returned as null.
        EXPECT_NE(control, nullptr) << name;
        return control;
    }

    void ShowControlTab() const
    {
        // Switching tabs and processing events lets the tab lay out before its geometry is
        // measured or its controls clicked.
        window_->pgMain->setCurrentWidget(window_->tsControl);
        QCoreApplication::processEvents();
    }

    // "Write to DDS" as the user clicks it, returning what reached the board.
    std::vector<std::string> WriteToDds()
    {
        Find<QToolButton>("vtnControl")->click();
        // Waits for exactly one frame; tests that expect nothing use SentSoFar instead.
        return FrameTexts(board_.ReadFrames(1));
    }

    // Reads only frames already waiting, so an empty result shows that nothing was sent.
    std::vector<std::string> SentSoFar() { return FrameTexts(board_.ReadAvailableFrames()); }

    QStringList LogLines() const { return window_->Memo1->toPlainText().split('\n'); }

    TempConfigHome home_;
    PseudoTerminal board_;
    std::unique_ptr<TfrmAD9854> window_;
};

// ---- Control register editor ----------------------------------------------------

TEST_F(ControlTabTest, DefaultBoxesWriteTheStartBytes)
{
    // The default boxes give the control bytes 11 0F 02 40.
    EXPECT_EQ(WriteToDds(), std::vector<std::string>{ControlFrame("11 0F 02 40")});
    // Image addresses 0x1D to 0x20 hold the control register, the address the board's report gives
    // Control, and the written bytes are kept there.
    const std::array<std::uint8_t, 4> stored = {uAD9854::RegisterImage[0x1D], uAD9854::RegisterImage[0x1E],
                                                uAD9854::RegisterImage[0x1F], uAD9854::RegisterImage[0x20]};
    EXPECT_EQ(stored, (std::array<std::uint8_t, 4>{0x11, 0x0F, 0x02, 0x40}));
}

TEST_F(ControlTabTest, BoxesAreNamedByBitAndOnlyEditableBitsAreEnabled)
{
    for (int bit = 0; bit < 32; ++bit) {
        const std::string name = "chb" + std::to_string(bit);
        auto* box = Find<QCheckBox>(name.c_str());
        ASSERT_EQ(box, window_->chb[bit]) << name;
        EXPECT_TRUE(box->text().isEmpty()) << name;
        EXPECT_EQ(box->isEnabled(), EditableBits.count(bit) == 1) << name;
    }
}

TEST_F(ControlTabTest, ModeRadiosSetTheModeBitsAndSendNothing)
{
    // Each radio puts its mode value in the third control byte, image address 0x1F. The last case
    // returns to FSK, the default.
    const struct {
        const char* radio;
        const char* bytes;
    } cases[] = {
        {"rbMOSE0", "11 0F 00 40"},  // Single
        {"rbMOSE3", "11 0F 06 40"},  // Chrips
        {"rbMOSE4", "11 0F 08 40"},  // BSK
        {"rbMOSE2", "11 0F 04 40"},  // Ramped FSK
        {"rbMOSE1", "11 0F 02 40"},  // FSK again
    };
    ShowControlTab();
    for (const auto& test : cases) {
        Find<QRadioButton>(test.radio)->click();
        // A radio only changes boxes; nothing goes out until "Write to DDS".
        EXPECT_TRUE(SentSoFar().empty()) << test.radio;
        EXPECT_EQ(WriteToDds(), std::vector<std::string>{ControlFrame(test.bytes)}) << test.radio;
    }
}

TEST_F(ControlTabTest, OutputRadiosSwitchTheQDacPowerDownAndSendNothing)
{
    // "Simple" sets 0x04 in the first byte, bit 26, which powers down the Q DAC; "Quadrature"
    // clears it again.
    Find<QRadioButton>("rbOutSimple")->click();
    EXPECT_TRUE(SentSoFar().empty());
    EXPECT_EQ(WriteToDds(), std::vector<std::string>{ControlFrame("15 0F 02 40")});

    Find<QRadioButton>("rbOutQuadreture")->click();
    EXPECT_TRUE(SentSoFar().empty());
    EXPECT_EQ(WriteToDds(), std::vector<std::string>{ControlFrame("11 0F 02 40")});
}

TEST_F(ControlTabTest, BoxesClickedByTheUserReachTheirBits)
{
    const struct {
        std::vector<int> clicks;  // from the defaults; clicked again afterwards to restore them
        const char* bytes;
    } cases[] = {
        {{24}, "10 0F 02 40"},                          // DIG off, as before a RUN
        {{26, 25, 15, 14, 13, 12, 5, 4}, "17 0F F2 70"},  // every editable box checked
        {{6}, "11 0F 02 00"},
    };
    ShowControlTab();
    // Each case clicks its boxes again after the write, so the next case starts from the defaults;
    // the final write checks that they were restored.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.bytes);
        for (int bit : test.clicks)
            window_->chb[bit]->click();
        EXPECT_EQ(WriteToDds(), std::vector<std::string>{ControlFrame(test.bytes)});
        for (int bit : test.clicks)
            window_->chb[bit]->click();
    }
    EXPECT_EQ(WriteToDds(), std::vector<std::string>{ControlFrame("11 0F 02 40")});
}

TEST_F(ControlTabTest, ClickingTheSelectedRadioChangesNoBox)
{
    ShowControlTab();
    window_->chb[26]->click();      // Q DAC powered down by hand while "Quadrature" is selected
    window_->chb[10]->setChecked(true);  // a mode bit out of step with the selected "FSK"
    Find<QRadioButton>("rbOutQuadreture")->click();
    Find<QRadioButton>("rbMOSE1")->click();
    EXPECT_TRUE(window_->chb[26]->isChecked());
    EXPECT_TRUE(window_->chb[10]->isChecked());
    // Bit 9 is FSK's mode bit, 0x02 in byte 0x1F, and it stays checked alongside the hand-set bit
    // 10.
    EXPECT_TRUE(window_->chb[9]->isChecked());

    window_->rbMOSE0Click();  // a direct call while "Single" is not selected does nothing
    EXPECT_TRUE(window_->chb[9]->isChecked());
}

TEST_F(ControlTabTest, WriteFailureKeepsBytesAndShowsTheError)
{
    // A port text that is not a number makes the write fail.
    window_->edCom->setText("abc");
    Find<QRadioButton>("rbMOSE4")->click();
    Find<QToolButton>("vtnControl")->click();

    EXPECT_EQ(CapturedErrors(), std::vector<std::string>{"COM PORT on the Config tab: 'abc' is not a valid integer value; enter the number of the port, for example 5"});
    // The image already holds the BPSK mode byte 0x08, even though nothing was sent.
    EXPECT_EQ(uAD9854::RegisterImage[0x1F], 0x08);
    EXPECT_TRUE(window_->chb[11]->isChecked());
    EXPECT_TRUE(SentSoFar().empty());
}

// ---- Direct register panel -------------------------------------------------------

// What fits its register goes out as before; a text that is no number, or a
// value the register cannot hold once bounded, is logged with the reason and
// sends nothing.
TEST_F(ControlTabTest, RegisterButtonsClampLogAndSend)
{
    // A frequency above range is clamped to 100000000 and the clamped value is logged. Phase is
    // clamped to 16383 and amplitude to 4095. QDAC 5000 is bounded to 4096 but still rejected,
    // since the register holds only 0 to 4095. Phase -5 goes out as FF FB, and 2147483648, one
    // past the largest 32-bit int, is rejected as text.
    const struct {
        const char* text;
        const char* button;
        const char* line;
        const char* frame;  // first seven bytes, or null when nothing may be sent
    } cases[] = {
        {"5", "btnTFreq1", "Freq1 = 5", "02 00 00 00 47 95 32"},
        {"200000000", "btnTFreq1", "Freq1 = 100000000", "02 55 55 55 55 55 55"},
        {"200000000", "btnTRampClock", "RampRateClock = 100000000: the register holds 0 ... 1048575, nothing written",
         nullptr},
        {"100000000", "btnTDelta", "DeltaFreq = 100000000", "04 55 55 55 55 55 55"},
        {"100000000", "btnTFreq2", "Freq2 = 100000000", "03 55 55 55 55 55 55"},
        {"20000", "btnTPhase2", "Phase2 = 16383", "01 3F FF 00 00 00 00"},
        {"16383", "btnTPhase2", "Phase2 = 16383", "01 3F FF 00 00 00 00"},
        {"5000", "btnTAmplI", "Amplitude I = 4095", "08 0F FF 00 00 00 00"},
        {"5000", "btnTAmplQ", "Amplitude Q = 4095", "09 0F FF 00 00 00 00"},
        {"4095", "btnTQDAC", "QDAC = 4095", "0B 0F FF 00 00 00 00"},
        {"5000", "btnTQDAC", "QDAC = 4096: the register holds 0 ... 4095, nothing written", nullptr},
        {"255", "btnTRampRate", "OSKeyRampRate = 255", "0A FF 00 00 00 00 00"},
        {"5000", "btnTRampRate", "OSKeyRampRate = 5000: the register holds 0 ... 255, nothing written", nullptr},
        {"2000000", "btnTRampRate", "OSKeyRampRate = 1048275: the register holds 0 ... 255, nothing written", nullptr},
        {"1048575", "btnTRampClock", "RampRateClock = 1048575", "06 0F FF FF 00 00 00"},
        {"1048576", "btnTRampClock", "RampRateClock = 1048576: the register holds 0 ... 1048575, nothing written",
         nullptr},
        {"16777215", "btnTRampClock", "RampRateClock = 16777215: the register holds 0 ... 1048575, nothing written",
         nullptr},
        {"-5", "btnTPhase1", "Phase1 = -5", "00 FF FB 00 00 00 00"},
        {"-1000000", "btnTDelta", "DeltaFreq = -1000000", "04 FF 25 8B F2 58 BF"},
        {"-1", "btnTAmplI", "Amplitude I = -1", nullptr},
        {"abc", "btnTFreq1", "Freq1: 'abc' is not a valid integer value, nothing written", nullptr},
        {"", "btnTFreq1", "Freq1: '' is not a valid integer value, nothing written", nullptr},
        {"2147483648", "btnTFreq1", "Freq1: '2147483648' is not a valid integer value, nothing written", nullptr},
        {" $10", "btnTQDAC", "QDAC = 16", "0B 00 10 00 00 00 00"},
    };
    ShowControlTab();
    for (const auto& test : cases) {
        SCOPED_TRACE(std::string(test.button) + " with '" + test.text + "'");
        window_->edIntValue->setText(test.text);
        Find<QToolButton>(test.button)->click();

        EXPECT_EQ(LogLines().last(), test.line);
        // The entry field keeps what the user typed, even when the value was clamped.
        EXPECT_EQ(window_->edIntValue->text(), test.text);
        const auto expected = test.frame ? std::vector<std::string>{Frame(test.frame)} : std::vector<std::string>{};
        // When a frame is expected, exactly one is read; when none is, SentSoFar is used so the
        // test does not wait for a frame that never comes.
        EXPECT_EQ(test.frame ? FrameTexts(board_.ReadFrames(1)) : SentSoFar(), expected);
    }
    // No case raises an error dialog; problems appear only as log lines.
    EXPECT_TRUE(CapturedErrors().empty());
}

TEST_F(ControlTabTest, LogKeepsClickOrderBelowTheInitialEmptyLine)
{
    ShowControlTab();
    // The log starts with a single empty line.
    EXPECT_EQ(LogLines(), QStringList{""});

    const char* buttons[] = {"btnTPhase1", "btnTPhase2", "btnTFreq1",     "btnTFreq2",    "btnTDelta",
                             "btnTRampClock", "btnTRampRate", "btnTQDAC", "btnTAmplI", "btnTAmplQ"};
    QStringList expected{""};
    for (const char* name : buttons) {
        auto* button = Find<QToolButton>(name);
        // Each button logs its caption and the entry field's starting value of 5.
        expected << button->text() + " = 5";
        button->click();
    }
    EXPECT_EQ(LogLines(), expected);
    // Every click sends one frame.
    EXPECT_EQ(board_.ReadFrames(10).size(), 10u);
}

TEST_F(ControlTabTest, LogShowsTheNewestLine)
{
    ShowControlTab();
    // Forty lines are more than the log shows, so a scroll range exists and must end at the newest
    // line.
    for (int i = 0; i < 40; ++i)
        window_->btnTPhase1->click();
    QCoreApplication::processEvents();

    const QScrollBar* bar = window_->Memo1->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(window_->Memo1->isReadOnly());
}

TEST_F(ControlTabTest, LogLineStaysWhenThePortFails)
{
    // The log line is written before the port is opened, so it remains even though sending fails.
    window_->edCom->setText("x");
    ShowControlTab();
    window_->btnTFreq1->click();

    EXPECT_EQ(LogLines(), (QStringList{"", "Freq1 = 5"}));
    EXPECT_EQ(CapturedErrors(), std::vector<std::string>{"COM PORT on the Config tab: 'x' is not a valid integer value; enter the number of the port, for example 5"});
    EXPECT_TRUE(SentSoFar().empty());
}

// ---- Layout ------------------------------------------------------------------------

TEST_F(ControlTabTest, NextValuesGroupHoldsTheRightOfTheTab)
{
    ShowControlTab();
    const QWidget* pnREG = Find<QWidget>("pnREG");
    const QGroupBox* group = Find<QGroupBox>("GroupBox3");
    const QPlainTextEdit* memo = Find<QPlainTextEdit>("Memo1");
    // pnREG fills the tab. The group reaches its right edge at full height, right of Panel3, and
    // the log takes most of the group's width and ends within 8 pixels of its bottom.
    EXPECT_EQ(pnREG->size(), window_->tsControl->size());
    EXPECT_EQ(group->geometry().right(), pnREG->rect().right());
    EXPECT_EQ(group->height(), pnREG->height());
    EXPECT_GE(group->x(), Find<QWidget>("Panel3")->geometry().right());
    EXPECT_GT(memo->width(), group->width() * 9 / 10);
    EXPECT_LT(group->height() - memo->geometry().bottom(), 8);
}

TEST_F(ControlTabTest, CaptionsFitTheirControls)
{
    ShowControlTab();
    // Each caption must lie inside its panel.
    for (const QFrame* panel : {window_->Panel3, window_->Panel5, window_->Panel7, window_->Panel8})
        for (const QLabel* label : panel->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            EXPECT_TRUE(panel->rect().contains(label->geometry())) << label->text().toStdString();
    // Each button must be at least as wide as its caption needs and lie inside its parent.
    for (const QAbstractButton* button : window_->tsControl->findChildren<QAbstractButton*>()) {
        EXPECT_LE(button->sizeHint().width(), button->width()) << button->objectName().toStdString();
        EXPECT_TRUE(button->parentWidget()->rect().contains(button->geometry())) << button->objectName().toStdString();
    }
    // The group's tool buttons take no focus.
    for (const QToolButton* button : window_->findChild<QGroupBox*>("GroupBox3")->findChildren<QToolButton*>())
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus) << button->objectName().toStdString();
}

} // namespace
