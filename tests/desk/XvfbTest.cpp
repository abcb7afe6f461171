// The window on a real X server of a 1366 x 768 laptop (Xvfb): it opens whole,
// and real key presses from xdotool reach the panel's key map.
//
// The test program runs itself again as a child on that server (platform
// xcb); the child's cases are skipped everywhere else.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTemporaryFile>
#include <functional>
#include <memory>

#include "logic/uFnc.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/SharedState.h"
#include "tests/support/TempConfigHome.h"
#include "ui/BenchKeys.h"
#include "ui/fAD9854.h"

namespace {

constexpr const char* ChildVariable = "AD9854_XVFB_CHILD";
constexpr int Patience = 20000;  // ms; the machine may be loaded

bool InChild()
{
    return qEnvironmentVariableIsSet(ChildVariable);
}

// An X server of its own for the time of the test.
class VirtualScreen {
public:
    VirtualScreen()
    {
        server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // -displayfd 1: the server writes the display number it took to stdout.
        server_.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1366x768x24", "-nolisten", "tcp"});
        if (!server_.waitForStarted(Patience))
            return;
        QElapsedTimer waited;
        waited.start();
        while (!server_.canReadLine() && waited.elapsed() < Patience)
            server_.waitForReadyRead(100);
        display_ = ":" + QString::fromLatin1(server_.readLine()).trimmed();
    }
    ~VirtualScreen()
    {
        server_.terminate();
        server_.waitForFinished(Patience);
    }
    QString Display() const { return display_.size() > 1 ? display_ : QString(); }

private:
    QProcess server_;
    QString display_;
};

// Handles events until done() holds or the patience is over.
bool WaitFor(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(Patience);
    while (!done() && !deadline.hasExpired())
        QTest::qWait(20);
    return done();
}

// The panel's window on the X server, with the fixtures of the other tests.
class XvfbWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!InChild())
            GTEST_SKIP() << "runs on the virtual screen of XvfbScreen.WindowAndKeys only";
        ResetSharedState();
        RouteComPortTo(5, board.DevicePath());
        window = std::make_unique<TfrmAD9854>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), Patience));
    }
    void TearDown() override
    {
        window.reset();
        ResetSharedState();
    }

    // Sends keys with xdotool to the X server, as a keyboard would.
    void Keys(const QStringList& keys) const
    {
        QStringList arguments{"key", "--clearmodifiers", "--delay", "30"};
        arguments << keys;
        ASSERT_EQ(QProcess::execute("xdotool", arguments), 0) << keys.join(' ').toStdString();
    }

    TempConfigHome config;
    PseudoTerminal board;
    std::unique_ptr<TfrmAD9854> window;
};

// A control is clipped when it reaches outside its parent's area; the pages'
// body is the one widget meant to be larger than what shows it.
void ExpectNothingClipped(const QWidget* parent, const QWidget* scrolled)
{
    for (const QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isHidden() || child->isWindow())
            continue;
        if (child != scrolled) {
            EXPECT_TRUE(parent->rect().contains(child->geometry()))
                << child->objectName().toStdString() << " in " << parent->objectName().toStdString();
        }
        ExpectNothingClipped(child, scrolled);
    }
}

} // namespace

TEST(XvfbScreen, WindowAndKeys)
{
    if (InChild())
        GTEST_SKIP() << "the child runs the window's cases";
    const VirtualScreen screen;
    ASSERT_FALSE(screen.Display().isEmpty()) << "Xvfb did not start (scripts/setup.sh installs it)";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(ChildVariable, "1");
    environment.insert("DISPLAY", screen.Display());
    environment.insert("QT_QPA_PLATFORM", "xcb");
    // On xcb Qt asks the session's D-Bus for its desktop services; libdbus
    // keeps a buffer of that failed lookup to the end. Only that is forgiven
    // when the tests run with the leak checker.
    QTemporaryFile suppressions;
    ASSERT_TRUE(suppressions.open());
    suppressions.write("leak:libdbus-1.so\n");
    suppressions.flush();
    const QString leakOptions = environment.value("LSAN_OPTIONS");
    environment.insert("LSAN_OPTIONS", (leakOptions.isEmpty() ? QString() : leakOptions + ":") +
                                           "suppressions=" + suppressions.fileName());
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=XvfbWindow.*"});
    ASSERT_TRUE(child.waitForFinished(10 * Patience));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
}

TEST_F(XvfbWindow, OpensWholeOnTheScreenAndNoControlIsClipped)
{
    const QRect room = window->screen()->availableGeometry();
    ASSERT_EQ(window->screen()->geometry().size(), QSize(1366, 768));
    EXPECT_TRUE(room.contains(window->frameGeometry()))
        << window->frameGeometry().width() << "x" << window->frameGeometry().height();
    ExpectNothingClipped(window.get(), window->pnBody);
    // The pages scroll up and down only: the full designed width shows.
    EXPECT_FALSE(window->sbBody->horizontalScrollBar()->isVisible());
    EXPECT_LE(window->pnBody->width(), window->sbBody->viewport()->width());
    // Scrolled to its end, the body shows its last control whole.
    window->sbBody->verticalScrollBar()->setValue(window->sbBody->verticalScrollBar()->maximum());
    QApplication::processEvents();
    const QRect shown = window->sbBody->viewport()->rect();
    const QWidget* last = window->Panel9;
    EXPECT_TRUE(shown.contains(QRect(last->mapTo(window->sbBody->viewport(), QPoint(0, 0)), last->size())));

    // Made as small as it goes, it still cuts nothing off: the pages scroll.
    window->resize(window->minimumSize().expandedTo(QSize(1, 1)));
    EXPECT_TRUE(WaitFor([this] { return window->size().width() < 600; })) << window->width();
    ExpectNothingClipped(window.get(), window->pnBody);
}

TEST_F(XvfbWindow, RealKeysReachTheKeyMap)
{
    window->activateWindow();
    ASSERT_EQ(QProcess::execute("xdotool", {"windowfocus", "--sync", QString::number(window->winId())}), 0);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), Patience));

    Keys({"Escape", "1", "2", "5", "k"});
    EXPECT_TRUE(WaitFor([] { return uFnc::GeneratorValues.FreqStart == 125000; })) << uFnc::GeneratorValues.FreqStart;
    Keys({"Escape", "plus", "5", "k", "Up"});
    EXPECT_TRUE(WaitFor([] { return uFnc::GeneratorValues.FreqStart == 135000; })) << uFnc::GeneratorValues.FreqStart;
    Keys({"ctrl+shift+3", "Escape", "1", "0", "M"});
    EXPECT_TRUE(WaitFor([] { return uFnc::GeneratorValues.FreqStart == 10000000; })) << uFnc::GeneratorValues.FreqStart;
    Keys({"ctrl+3"});
    EXPECT_TRUE(WaitFor([] { return uFnc::GeneratorValues.FreqStart == 135000; })) << uFnc::GeneratorValues.FreqStart;
    Keys({"alt+Left"});
    EXPECT_TRUE(WaitFor([] { return uFnc::GeneratorValues.FreqStart == 10000000; })) << uFnc::GeneratorValues.FreqStart;
    Keys({"ctrl+l", "4", "5", "5", "k", "Return", "Escape"});
    EXPECT_TRUE(WaitFor([] { return uFnc::GeneratorValues.FreqStart == 455000; })) << uFnc::GeneratorValues.FreqStart;
    EXPECT_EQ(window->Keys->edGoTo->text(), "455k");

    // RUN and STOP from the keyboard, the output loop running in between.
    // The single tone reports every frequency it writes; RUN is on while it runs.
    bool ran = false;
    uFnc::OnRunFrequency = [&](std::int64_t) { ran = ran || window->rbRun->isChecked(); };
    QProcess keys;
    keys.start("xdotool", {"key", "--clearmodifiers", "ctrl+r", "sleep", "1", "key", "--clearmodifiers", "ctrl+period"});
    EXPECT_TRUE(WaitFor([&] { return ran && window->rbStop->isChecked(); }))
        << "ran " << ran << ", stop " << window->rbStop->isChecked();
    keys.waitForFinished(Patience);
    EXPECT_FALSE(board.ReadAvailableFrames().empty());
}
