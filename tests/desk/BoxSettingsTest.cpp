// The Generator tab's boxes kept in the settings file, and the window that
// fits its screen.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>

#include "DeskFixture.h"
#include "platform/ProfileFile.h"
#include "ui/DesignScale.h"

namespace {

// One start-up case: the lines are written under a [GENERATOR] header, and the four flags are what
// each box should show afterwards. Quadrature is expected exactly when simple is false.
struct BoxFile {
    const char* name;
    const char* lines;  // [GENERATOR] entries
    bool sweep, amplitude, simple, relay;
};

} // namespace

TEST_F(DeskTest, BoxesAreRestoredAtStartUpWithoutSendingAndAFileWithoutThemLoadsAsBefore)
{
    // The first case holds none of the box keys, and the last holds values that are not 0/1 or a
    // known output name. Both are expected to give the same all-off result as the explicit zeros.
    const BoxFile files[] = {
        {"without the new keys", "FREKQUENY1=1000\n", false, false, false, false},
        {"all on", "SWEEPMODE=1\nAMPLITUDECONTROL=1\nOUTPUT=SIMPLE\nRELAY=1\n", true, true, true, true},
        {"explicitly off", "SWEEPMODE=0\nAMPLITUDECONTROL=0\nOUTPUT=QUADRATURE\nRELAY=0\n", false, false, false, false},
        {"unreadable", "SWEEPMODE=yes\nAMPLITUDECONTROL=\nOUTPUT=both\nRELAY=x\n", false, false, false, false},
    };
    // Each case writes the file before Start, so the window reads it while it is being built. The
    // end of the loop body tears everything down again, so the next case starts from its own file
    // and not from the previous window's state.
    for (const BoxFile& file : files) {
        SCOPED_TRACE(file.name);
        config.WriteSettingsFile(std::string("[GENERATOR]\n") + file.lines);
        TfrmAD9854& w = Start();
        EXPECT_EQ(w.chkSweepMode->isChecked(), file.sweep);
        EXPECT_EQ(w.chkAMP->isChecked(), file.amplitude);
        EXPECT_EQ(w.rbOutSimple->isChecked(), file.simple);
        // The two output radio buttons are checked as a pair: exactly one of them must be on.
        EXPECT_EQ(w.rbOutQuadreture->isChecked(), !file.simple);
        EXPECT_EQ(w.chkReleOn->isChecked(), file.relay);
        // Their handlers ran as for a click.
        EXPECT_EQ(w.btnStopFR->isEnabled(), file.sweep);
        EXPECT_EQ(w.btnAmplitudeQ->isEnabled(), file.amplitude);
        // chb[26] is the register box that follows the output choice, so its state shows that the
        // output handler ran and not only the radio button.
        EXPECT_EQ(w.chb[26]->isChecked(), file.simple);
        // Start-up still ends with the start frequency selected and the keypad's
        // prompt waiting, and sends nothing.
        EXPECT_EQ(uFnc::SelectedKind, uFnc::vkFreqStart);
        EXPECT_EQ(w.lbTempValue->text(), "_");
        EXPECT_TRUE(w.vgFreqStart->Editable);
        // Restoring the boxes ran their handlers, yet no frame reached the board and no error was
        // captured.
        EXPECT_TRUE(board.ReadAvailableFrames().empty());
        EXPECT_TRUE(CapturedErrors().empty());
        // The window goes first, then the shared uFnc state. The port is then routed back to the
        // board, so the next Start talks to the same device.
        window.reset();
        ResetSharedState();
        RouteComPortTo(kPort, board.DevicePath());
    }
}

// The dwell box shows the dwell the sweep will use from the start on.
TEST_F(DeskTest, DwellBoxShowsTheStoredDwellAtStart)
{
    // SLEEP belongs to the [SWEEP] section, not to [GENERATOR].
    config.WriteSettingsFile("[SWEEP]\nSLEEP=20\n");
    TfrmAD9854& w = Start();
    // The stored dwell must reach both the generator values and the edit box, so the box never
    // shows a dwell other than the one a sweep would use.
    EXPECT_EQ(uFnc::GeneratorValues.StepSleep, 20);
    EXPECT_EQ(w.edSleep->text(), "20");
}

TEST_F(DeskTest, BoxesAreStoredAtCloseUnderTheirKeys)
{
    TfrmAD9854& w = Start();
    w.chkSweepMode->setChecked(true);
    w.chkAMP->setChecked(true);
    w.rbOutSimple->setChecked(true);
    w.chkReleOn->setChecked(true);
    // Closing the window is what writes the boxes to the settings file.
    w.close();
    const std::string file = config.SettingsFile();
    // The "?" default makes a missing key fail the check instead of passing as some valid value.
    EXPECT_EQ(platform::ReadProfileString(file, "GENERATOR", "SWEEPMODE", "?"), "1");
    EXPECT_EQ(platform::ReadProfileString(file, "GENERATOR", "AMPLITUDECONTROL", "?"), "1");
    EXPECT_EQ(platform::ReadProfileString(file, "GENERATOR", "OUTPUT", "?"), "SIMPLE");
    EXPECT_EQ(platform::ReadProfileString(file, "GENERATOR", "RELAY", "?"), "1");

    // After a restart the boxes come back from the file. Then the opposite choices are stored,
    // which shows that "off" is written out as QUADRATURE and 0 rather than left out.
    window.reset();
    ResetSharedState();
    TfrmAD9854& again = Start();
    EXPECT_TRUE(again.chkSweepMode->isChecked());
    EXPECT_TRUE(again.rbOutSimple->isChecked());
    again.rbOutQuadreture->setChecked(true);
    again.chkReleOn->setChecked(false);
    again.close();
    EXPECT_EQ(platform::ReadProfileString(file, "GENERATOR", "OUTPUT", "?"), "QUADRATURE");
    EXPECT_EQ(platform::ReadProfileString(file, "GENERATOR", "RELAY", "?"), "0");
}

TEST_F(DeskTest, WindowFitsItsScreenAndItsPagesScrollInstead)
{
    TfrmAD9854& w = Start();
    // availableGeometry leaves out the areas the desktop reserves. frameGeometry includes the
    // window's title bar and borders, so the whole window must fit.
    const QRect room = w.screen()->availableGeometry();
    EXPECT_TRUE(room.contains(w.frameGeometry())) << "screen " << room.width() << "x" << room.height();
    // Every designed place is still there, in full, inside the scrolled body.
    EXPECT_EQ(w.sbBody->widget(), w.pnBody);
    // The designed 885 by 584 body size passes through design::Px, so the lower bound follows the
    // same scaling the window uses.
    EXPECT_GE(w.pnBody->width(), design::Px(885));
    EXPECT_GE(w.pnBody->height(), design::Px(584));
    EXPECT_EQ(w.pgMain->parentWidget(), w.pnBody);
    EXPECT_EQ(w.Panel1->parentWidget(), w.pnBody);
}
