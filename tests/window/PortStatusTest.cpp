// The port status line at the bottom of the window and the serial device
// choice of the Config tab, against a real pseudo-terminal and settings file.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QRadioButton>
#include <QSerialPortInfo>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "WindowFixture.h"
#include "platform/ErrorDisplay.h"
#include "platform/MessageLoop.h"
#include "platform/ProfileFile.h"
#include "platform/SerialDevices.h"
#include "ui/DesignScale.h"
#include "ui/PortChoice.h"
#include "ui/PortStatus.h"

namespace {

constexpr int RefreshWaitMs = 3000;

const std::string StallNote = "frames lost in a write stall: the line took no data for 4 s, so the frames after "
                              "it were dropped until it took data again";

class PortStatusTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        uFnc::TransportStatus = {};
        // The machine's own USB adapters stay out of the list.
        platform::SerialByIdFolder = config.Path() + "/by-id";
    }

    void TearDown() override
    {
        WindowTest::TearDown();
        uFnc::TransportStatus = {};
        uFnc::OnTransportStatus = {};
        platform::SerialByIdFolder = "/dev/serial/by-id";
    }

    // A by-id folder as udev makes it: a link for the board, and one left
    // behind by an adapter that was unplugged.
    std::string MakeStableNames() const
    {
        std::filesystem::create_directories(platform::SerialByIdFolder);
        const std::string link = platform::SerialByIdFolder + "/usb-FTDI_FT232R_USB_UART_A10K1ABC-if00-port0";
        std::filesystem::create_symlink(board.DevicePath(), link);
        std::filesystem::create_symlink("../../ttyUSB9", platform::SerialByIdFolder + "/usb-gone-if00-port0");
        return link;
    }

    QString StatusLine() const { return window->lbPortStatus->text(); }

    // Waits (bounded) until the coalesced refresh shows the text.
    bool StatusLineBecomes(const std::string& expected) const
    {
        return QTest::qWaitFor([&] { return StatusLine() == QString::fromStdString(expected); }, RefreshWaitMs);
    }

    std::string BoardLine(const std::string& counts) const
    {
        return "COM5 = " + board.DevicePath() + " · " + counts;
    }

    void SendResetFrame() const
    {
        platform::RunGuarded([&] { window->btnResetClick(); });
    }

    void ExpectResetFrameArrives()
    {
        const std::vector<uAD9854::CommandFrame> frames = board.ReadFrames(1);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(FrameText(frames[0]), "0D 00 00 00 00 00 00 38");
    }

    std::size_t lineFilled_ = 0;  // bytes a scenario put on the line before the dropped frame

    std::string StoredMapping() const
    {
        return platform::ReadProfileString(config.SettingsFile(), "COMPORT", "COM5", "");
    }

    // One frame through, one dropped for the cause that fail() sets up, then
    // one through again after recover(): the line tells each in turn.
    void ExpectDropAndRecovery(const std::function<void()>& fail, const std::string& droppedLine,
                               const std::function<void()>& recover,
                               const std::string& recoveredCounts = "2 frames sent, 1 dropped")
    {
        Start();
        SendResetFrame();
        ExpectResetFrameArrives();
        ASSERT_TRUE(StatusLineBecomes(BoardLine("1 frame sent"))) << StatusLine().toStdString();

        fail();
        SendResetFrame();
        // Nothing, or what filled the line and at most the start of the frame
        // that found no room after it; never the whole frame.
        const std::vector<std::uint8_t> arrived = board.ReadAll(100);
        EXPECT_LE(arrived.size(), lineFilled_ == 0 ? 0 : lineFilled_ + 7);
        const std::uint8_t reset[] = {0x0D, 0, 0, 0, 0, 0, 0, 0x38};
        EXPECT_EQ(std::search(arrived.begin(), arrived.end(), std::begin(reset), std::end(reset)), arrived.end());
        EXPECT_TRUE(StatusLineBecomes(droppedLine)) << StatusLine().toStdString();

        recover();
        SendResetFrame();
        ExpectResetFrameArrives();
        EXPECT_TRUE(StatusLineBecomes(BoardLine(recoveredCounts))) << StatusLine().toStdString();
        EXPECT_TRUE(CapturedErrors().empty());
    }
};

} // namespace

// ---- Status line ------------------------------------------------------------------

TEST_F(PortStatusTest, StatusLineAfterStartUpNamesThePortAndSendsNothing)
{
    TfrmAD9854& w = Start();
    EXPECT_EQ(StatusLine().toStdString(), BoardLine("no frame sent yet"));
    EXPECT_TRUE(uFnc::OnTransportStatus);
    EXPECT_TRUE(board.ReadAll(100).empty());

    // Before the first frame the line follows edCom.
    w.edCom->setText("abc");
    EXPECT_EQ(StatusLine(), "COM 'abc' is not a valid number · no frame sent yet");
    w.edCom->setText("1");
    EXPECT_EQ(StatusLine(), "COM1 = /dev/ttyS0 · no frame sent yet");

    window.reset();
    EXPECT_FALSE(uFnc::OnTransportStatus);
}

TEST_F(PortStatusTest, MissingDeviceIsShownUntilFramesGoThroughAgain)
{
    ExpectDropAndRecovery([] { RouteComPortTo(kPort, "/nonexistent/tty"); },
                          "COM5 = /nonexistent/tty · 1 frame sent, 1 dropped · last frame dropped: no such device — "
                          "check the cable, or choose the device on the Config tab",
                          [this] { RouteComPortTo(kPort, board.DevicePath()); });
}

TEST_F(PortStatusTest, BusyPortIsShownUntilFramesGoThroughAgain)
{
    int holder = -1;
    ExpectDropAndRecovery(
        [&] {
            holder = open(board.DevicePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
            ASSERT_GE(holder, 0);
            ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
        },
        BoardLine("1 frame sent, 1 dropped · last frame dropped: port busy — another program holds " +
                  board.DevicePath() + "; close it"),
        [&] { close(holder); });
}

TEST_F(PortStatusTest, BoardThatTakesNoDataIsShownUntilFramesGoThroughAgain)
{
    ExpectDropAndRecovery(
        [this] {
            ASSERT_NE(uFnc::PortDriver, nullptr);
            uFnc::PortDriver->OutputTimeout = 200;
            lineFilled_ = board.FillOutputBuffer();
            EXPECT_GT(lineFilled_, 0u);
        },
        BoardLine("1 frame sent, 1 dropped · " + StallNote + " · last frame dropped: write timed out — the device "
                  "took no data for 4 s; check the adapter and its flow control"),
        [] {}, "2 frames sent, 1 dropped · " + StallNote);
}

// A sweep runs into a board that takes no data (a pseudo-terminal nobody
// reads). The write that finds no room waits the whole output timeout; the
// frames after it are dropped at once, so the sweep's own waits keep the
// window answering: input posted during the stall (as a remote command is)
// runs at the next step, and STOP or a close ends the run without another
// timeout per frame. The bounds detect a frame waiting a timeout again; they
// lie far above what the steps themselves take.
TEST_F(PortStatusTest, AStalledLineCostsOneTimeoutAndTheWindowGoesOnAnswering)
{
    using Clock = std::chrono::steady_clock;
    constexpr auto OneTimeout = std::chrono::milliseconds(4000);
    for (const bool closeWindow : {false, true}) {
        SCOPED_TRACE(closeWindow ? "close" : "STOP");
        window.reset();
        ResetSharedState();
        uFnc::TransportStatus = {};
        RouteComPortTo(kPort, board.DevicePath());
        board.ReadAll(50);
        TfrmAD9854& w = Start();
        uFnc::GeneratorValues.FreqStart = 1000;
        uFnc::GeneratorValues.FreqStop = 99000000;
        uFnc::GeneratorValues.FreqStep = 1000;
        uFnc::GeneratorValues.StepSleep = 20;
        w.chkSweepMode->setChecked(true);
        lineFilled_ = board.FillOutputBuffer();

        // Once the first stall is over, a command comes in as input; when it
        // has run, STOP or a close does.
        Clock::time_point posted{}, handled{}, ended{};
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            if (uFnc::TransportStatus.WriteStalls == 0 || posted != Clock::time_point{})
                return;
            posted = Clock::now();
            platform::PostAsInput([&] {
                handled = Clock::now();
                platform::PostAsInput([&] {
                    if (closeWindow)
                        w.close();
                    else
                        w.rbStop->setChecked(true);
                });
            });
        });
        probe.start(50);
        w.rbRun->setChecked(true);  // returns when the run has ended
        ended = Clock::now();
        probe.stop();
        EXPECT_EQ(uFnc::TransportStatus.WriteStalls, 1u);
        ASSERT_NE(posted, Clock::time_point{});
        ASSERT_NE(handled, Clock::time_point{});
        EXPECT_LT(handled - posted, OneTimeout);
        EXPECT_LT(ended - handled, OneTimeout);
        EXPECT_GT(uFnc::TransportStatus.FramesDropped, 3u);
        EXPECT_EQ(w.isVisible(), !closeWindow);
        board.ReadAll(100);
    }
}

// A path that opens but is no terminal: said in plain words, with the path.
TEST_F(PortStatusTest, PathThatIsNoSerialDeviceIsSaidSo)
{
    const std::string file = config.Path() + "/not-a-port";
    std::ofstream(file) << "x";
    for (const std::string& path : {std::string("/dev/null"), file, config.Path()}) {
        SCOPED_TRACE(path);
        window.reset();
        ResetSharedState();
        uFnc::TransportStatus = {};
        RouteComPortTo(kPort, board.DevicePath());
        ExpectDropAndRecovery([&] { RouteComPortTo(kPort, path); },
                              "COM5 = " + path + " · 1 frame sent, 1 dropped · last frame dropped: not a serial "
                              "device — " + path + " is no serial port; choose one on the Config tab",
                              [this] { RouteComPortTo(kPort, board.DevicePath()); });
    }
}

TEST_F(PortStatusTest, FramesOnlyAskForOneLaterRefresh)
{
    Start();
    const QString before = StatusLine();
    for (int i = 0; i < 3; ++i)
        SendResetFrame();
    // No event has been processed yet: the hook has only scheduled a refresh.
    EXPECT_EQ(StatusLine(), before);
    EXPECT_EQ(board.ReadFrames(3).size(), 3u);
    EXPECT_TRUE(StatusLineBecomes(BoardLine("3 frames sent"))) << StatusLine().toStdString();
}

TEST_F(PortStatusTest, StatusLineShowsThePortInUseAfterEdComChanges)
{
    TfrmAD9854& w = Start();
    SendResetFrame();
    ExpectResetFrameArrives();
    w.edCom->setText("7");
    // The port number stays until the next start; the Config tab says so.
    EXPECT_EQ(StatusLine().toStdString(), BoardLine("1 frame sent"));
    EXPECT_EQ(w.PortChoice->lbComDevice->text(), "COM7 = /dev/ttyS6, used from the next start (frames go to COM5 until then)");
    SendResetFrame();
    ExpectResetFrameArrives();
}

TEST_F(PortStatusTest, StatusBarLiesBelowTheDesignedAreasAndALongLineDoesNotWidenTheWindow)
{
    TfrmAD9854& w = Start();
    const QFrame* bar = w.pnStatus;
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->objectName(), "pnStatus");
    EXPECT_EQ(w.lbPortStatus->objectName(), "lbPortStatus");
    EXPECT_EQ(w.lbPortStatus->parentWidget(), bar);
    EXPECT_EQ(bar->geometry().bottom(), w.rect().bottom());
    EXPECT_EQ(bar->width(), w.width());
    EXPECT_GT(bar->geometry().top(), w.pgMain->geometry().bottom());
    EXPECT_GT(bar->geometry().top(), w.Panel1->geometry().bottom());
    EXPECT_EQ(w.pgMain->height(), design::Px(624) - design::Px(40));
    EXPECT_EQ(w.Panel1->height(), w.pgMain->height());

    const int width = w.width();
    uFnc::TransportStatus.FramesDropped = 1;
    uFnc::TransportStatus.LastError = TPortError::Busy;
    uFnc::TransportStatus.Device = "/dev/serial/by-id/" + std::string(400, 'x');
    w.ShowPortStatus();
    QApplication::processEvents();
    EXPECT_EQ(w.width(), width);
    EXPECT_LE(w.layout()->minimumSize().width(), width);
    EXPECT_EQ(w.lbPortStatus->toolTip(), StatusLine());
}

// The tests run as root, who may open any device. The window here runs in a
// child process that has become the unprivileged user "nobody", as a user
// outside the device's group would run it, and reports its status line.
class UnprivilegedPortTest : public PortStatusTest {
protected:
    // Gives the board's terminal the group and mode, then sends one frame as
    // "nobody" and returns the status line the window showed.
    std::string StatusSeenByNobody(gid_t deviceGroup, mode_t deviceMode)
    {
        const passwd* nobody = ::getpwnam("nobody");
        if (nobody == nullptr)
            return {};
        EXPECT_EQ(::chown(board.DevicePath().c_str(), 0, deviceGroup), 0);
        EXPECT_EQ(::chmod(board.DevicePath().c_str(), deviceMode), 0);
        // The settings that name the terminal must be readable by the child.
        for (const std::string& path : {config.Path(), config.Path() + "/ad9854"})
            EXPECT_EQ(::chmod(path.c_str(), 0755), 0) << path;
        EXPECT_EQ(::chmod(config.SettingsFile().c_str(), 0644), 0);

        TfrmAD9854& w = window ? *window : Start();
        int report[2];
        if (::pipe(report) != 0)
            return {};
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(report[0]);
            if (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)
                ::_exit(3);
            SendResetFrame();
            w.ShowPortStatus();
            const QByteArray text = w.lbPortStatus->text().toUtf8();
            const bool written = ::write(report[1], text.constData(), text.size()) == text.size();
            ::_exit(written ? 0 : 4);
        }
        ::close(report[1]);
        std::string text;
        char buffer[512];
        for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(n));
        ::close(report[0]);
        int status = 0;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_TRUE(board.ReadAll(100).empty()) << "nothing may reach the board";
        return text;
    }

    void SetUp() override
    {
        PortStatusTest::SetUp();
        if (::geteuid() != 0 || ::getpwnam("nobody") == nullptr)
            GTEST_SKIP() << "needs root and a user 'nobody' to drop to";
    }
};

TEST_F(UnprivilegedPortTest, ADeviceOfAGroupWithWriteAccessNamesTheGroupToJoin)
{
    const group* dialout = ::getgrnam("dialout");
    if (dialout == nullptr)
        GTEST_SKIP() << "no group 'dialout' here";
    const std::string text = StatusSeenByNobody(dialout->gr_gid, 0660);
    EXPECT_EQ(text.rfind("COM5 = " + board.DevicePath() + " · ", 0), 0u) << text;
    EXPECT_NE(text.find("dropped: permission denied"), std::string::npos) << text;
    EXPECT_NE(text.find("'dialout'"), std::string::npos) << text;
}

TEST_F(UnprivilegedPortTest, ADeviceOnlyRootMayWritePointsToAUdevRuleNotToTheRootGroup)
{
    for (const auto& [deviceGroup, mode] : {std::pair<gid_t, mode_t>{0, 0660}, {5, 0640}}) {
        SCOPED_TRACE(mode);
        const std::string text = StatusSeenByNobody(deviceGroup, mode);
        EXPECT_NE(text.find("dropped: permission denied"), std::string::npos) << text;
        EXPECT_NE(text.find("admits only root"), std::string::npos) << text;
        EXPECT_NE(text.find("udev"), std::string::npos) << text;
        EXPECT_EQ(text.find("'root'"), std::string::npos) << text;
    }
}

// ---- Device choice ----------------------------------------------------------------

TEST_F(PortStatusTest, DeviceListHoldsStableNamesThenTheOtherSerialPortsAfterAPrompt)
{
    const std::string stable = MakeStableNames();
    TfrmAD9854& w = Start();
    QStringList expected{QString::fromStdString(stable)};
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts())
        expected << port.systemLocation();

    for (int refresh = 0; refresh < 2; ++refresh) {
        SCOPED_TRACE(refresh);
        QComboBox* list = w.PortChoice->cbSerialPorts;
        ASSERT_EQ(list->count(), expected.size() + 1);
        EXPECT_EQ(list->itemText(0), "Choose a serial port…");
        EXPECT_TRUE(list->itemData(0).toString().isEmpty());
        for (int i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(list->itemData(i + 1).toString(), expected[i]);
            EXPECT_TRUE(list->itemText(i + 1).startsWith(expected[i]));
        }
        // The kernel name beside the stable one.
        EXPECT_EQ(list->itemText(1).toStdString(), stable + "  (" + board.DevicePath() + ")");
        // The settings name the board by its kernel name: its stable entry is shown.
        EXPECT_EQ(list->currentIndex(), 1);
        w.PortChoice->btnRefreshPorts->click();
    }
    EXPECT_EQ(w.PortChoice->btnRefreshPorts->text(), "Refresh");
    EXPECT_EQ(w.PortChoice->btnRefreshPorts->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(board.ReadAll(100).empty());
}

TEST_F(PortStatusTest, ChoosingAStableNameStoresItAndFramesGoThroughIt)
{
    const std::string stable = MakeStableNames();
    RouteComPortTo(kPort, "/nonexistent/tty");
    TfrmAD9854& w = Start();
    QComboBox* list = w.PortChoice->cbSerialPorts;
    ASSERT_EQ(list->currentIndex(), 0);
    list->setCurrentIndex(1);
    emit list->activated(1);

    EXPECT_EQ(StoredMapping(), stable);
    EXPECT_EQ(w.PortChoice->lbComDevice->text().toStdString(), "COM5 = " + stable);
    EXPECT_EQ(list->currentIndex(), 1);
    SendResetFrame();
    ExpectResetFrameArrives();
    EXPECT_TRUE(StatusLineBecomes("COM5 = " + stable + " · 1 frame sent")) << StatusLine().toStdString();
    EXPECT_TRUE(CapturedErrors().empty());
}

TEST_F(PortStatusTest, ChosenDeviceIsStoredForTheComNumberAndTakesTheNextFrame)
{
    RouteComPortTo(kPort, "/nonexistent/tty");
    TfrmAD9854& w = Start();
    EXPECT_EQ(w.PortChoice->lbComDevice->text(), "COM5 = /nonexistent/tty");
    SendResetFrame();  // dropped: the port object now exists with COM5
    ASSERT_NE(uFnc::PortDriver, nullptr);

    QComboBox* list = w.PortChoice->cbSerialPorts;
    list->addItem("pseudo-terminal", QString::fromStdString(board.DevicePath()));
    const int index = list->count() - 1;
    list->setCurrentIndex(index);
    emit list->activated(index);

    EXPECT_EQ(StoredMapping(), board.DevicePath());
    EXPECT_EQ(w.PortChoice->lbComDevice->text().toStdString(), "COM5 = " + board.DevicePath());
    EXPECT_EQ(list->currentIndex(), index);
    SendResetFrame();
    ExpectResetFrameArrives();
    EXPECT_TRUE(StatusLineBecomes(BoardLine("1 frame sent, 1 dropped"))) << StatusLine().toStdString();

    // The prompt stores nothing.
    list->setCurrentIndex(0);
    emit list->activated(0);
    EXPECT_EQ(StoredMapping(), board.DevicePath());
    EXPECT_TRUE(CapturedErrors().empty());
}

TEST_F(PortStatusTest, ChoiceThatCannotBeStoredSaysWhy)
{
    TfrmAD9854& w = Start();
    QComboBox* list = w.PortChoice->cbSerialPorts;
    list->addItem("elsewhere", "/dev/ttyUSB7");
    const int index = list->count() - 1;

    w.edCom->setText("abc");
    EXPECT_EQ(w.PortChoice->lbComDevice->text(), "COM 'abc' is not a valid number");
    list->setCurrentIndex(index);
    emit list->activated(index);
    EXPECT_EQ(StoredMapping(), board.DevicePath());
    EXPECT_EQ(w.PortChoice->lbComDevice->text(), "COM 'abc' is not a valid number: the chosen device was not stored");
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_TRUE(CapturedErrors().empty());
    EXPECT_EQ(w.edCom->text(), "abc");

    // A settings folder that cannot be written: the error is shown, nothing else changes.
    w.edCom->setText("5");
    const std::filesystem::path folder = std::filesystem::path(config.SettingsFile()).parent_path();
    std::filesystem::remove_all(folder);
    std::ofstream(folder) << "not a folder";
    emit list->activated(index);
    ASSERT_EQ(CapturedErrors().size(), 1u);
    EXPECT_EQ(CapturedErrors()[0].rfind("Unable to write to ", 0), 0u) << CapturedErrors()[0];
    EXPECT_TRUE(board.ReadAll(100).empty());
}

TEST_F(PortStatusTest, ConfigTabKeepsItsDesignedControlsAndClipsNothing)
{
    TfrmAD9854& w = Start();
    ShowPage(w.tsCFG);
    SendResetFrame();
    w.edCom->setText("7");  // the longest device line: a port in use under another number
    ASSERT_TRUE(w.PortChoice->lbComDevice->text().contains("next start"));

    EXPECT_EQ(w.Label1->pos(), QPoint(design::Px(27), design::Px(19)));
    EXPECT_EQ(w.edCom->geometry(), QRect(design::Px(93), design::Px(15), design::Px(41), design::Px(21)));
    EXPECT_EQ(w.btnReset->geometry(), QRect(design::Px(28), design::Px(56), design::Px(133), design::Px(33)));
    EXPECT_TRUE(w.btnReset->isHidden());

    const QRect tab = w.tsCFG->rect();
    QList<QWidget*> shown;
    for (QWidget* child : w.tsCFG->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isHidden())
            shown << child;
    for (QWidget* control : shown) {
        const std::string name = control->objectName().toStdString();
        EXPECT_TRUE(tab.contains(control->geometry())) << name;
        if (auto* label = qobject_cast<QLabel*>(control); label && label->wordWrap())
            EXPECT_LE(label->heightForWidth(label->width()), label->height()) << name;
        else if (auto* list = qobject_cast<QComboBox*>(control))  // long entries are cut by design
            EXPECT_LT(list->fontMetrics().horizontalAdvance(list->itemText(0)), list->width() / 2) << name;
        else if (qobject_cast<QLabel*>(control) || qobject_cast<QAbstractButton*>(control)) {
            EXPECT_LE(control->sizeHint().width(), control->width()) << name;
        }
        for (QWidget* other : shown) {
            if (other != control) {
                EXPECT_FALSE(control->geometry().intersects(other->geometry()))
                    << name << " and " << other->objectName().toStdString();
            }
        }
    }
    // Not even over the hidden reset button.
    const QWidget* const added[] = {w.PortChoice->lbComDevice, w.PortChoice->lbSerialPorts, w.PortChoice->cbSerialPorts, w.PortChoice->btnRefreshPorts};
    for (const QWidget* control : added)
        EXPECT_FALSE(control->geometry().intersects(w.btnReset->geometry())) << control->objectName().toStdString();
}
