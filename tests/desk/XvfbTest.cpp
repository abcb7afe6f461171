// The window on a real X server (Xvfb) with a real window manager (openbox),
// at the screen of a 1366 x 768 laptop and at 1920 x 1080: it opens whole,
// frame included, and real key presses from xdotool reach the panel's key map.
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
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTemporaryFile>
#include <QThread>
#include <functional>
#include <memory>

#include "logic/uFnc.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/SharedState.h"
#include "tests/support/TempConfigHome.h"
#include "ui/BenchKeys.h"
#include "ui/fAD9854.h"

namespace {

constexpr const char* ChildVariable = "AD9854_XVFB_CHILD";  // the screen's size, e.g. 1366x768
constexpr int Patience = 20000;  // ms; the machine may be loaded

bool InChild()
{
    return qEnvironmentVariableIsSet(ChildVariable);
}

// Runs a program to its end and gives its standard output.
QString Output(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(Patience);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// The numbers of an X property as xprop prints them ("NAME(CARDINAL) = 1, 2").
QList<int> PropertyNumbers(const QStringList& where, const char* property)
{
    const QString line = Output("xprop", where + QStringList{property});
    QList<int> numbers;
    const qsizetype equals = line.indexOf('=');
    if (equals < 0)
        return numbers;
    for (const QString& item : line.mid(equals + 1).split(',')) {
        bool ok = false;
        numbers.append(item.trimmed().toInt(&ok));
        if (!ok)
            return {};
    }
    return numbers;
}

// The window on the screen with the frame its manager reports around it, or
// an empty rectangle while the manager has not framed it.
QRect ManagedFrame(WId window)
{
    const QString id = QString::number(window);
    const QList<int> extents = PropertyNumbers({"-id", id}, "_NET_FRAME_EXTENTS");  // left, right, top, bottom
    if (extents.size() != 4)
        return {};
    const QString info = Output("xwininfo", {"-id", id});
    const auto field = [&info](const QString& name) {
        const qsizetype at = info.indexOf(name + ":");
        return at < 0 ? -1 : info.mid(at + name.size() + 1).section('\n', 0, 0).trimmed().toInt();
    };
    const QRect client(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
    return client.adjusted(-extents[0], -extents[2], extents[1], extents[3]);
}

// The free area the window manager announces (the whole screen without panels).
QRect WorkArea()
{
    const QList<int> area = PropertyNumbers({"-root"}, "_NET_WORKAREA");
    return area.size() >= 4 ? QRect(area[0], area[1], area[2], area[3]) : QRect();
}

// An X server of its own for the time of the test.
class VirtualScreen {
public:
    explicit VirtualScreen(const QString& size)
    {
        server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // -displayfd 1: the server writes the display number it took to stdout.
        server_.start("Xvfb", {"-displayfd", "1", "-screen", "0", size + "x24", "-nolisten", "tcp"});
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

// Openbox managing a display for the time of the test: it frames the windows
// and places them as on a desktop.
class WindowManager {
public:
    explicit WindowManager(const QString& display)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", display);
        manager_.setProcessEnvironment(environment);
        manager_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        manager_.setStandardOutputFile(QProcess::nullDevice());
        manager_.start("openbox", {"--sm-disable"});
        // It manages the screen once it names itself on the root window.
        QProcess probe;
        probe.setProcessEnvironment(environment);
        QDeadlineTimer deadline(Patience);
        while (!running_ && !deadline.hasExpired() && manager_.state() != QProcess::NotRunning) {
            probe.start("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
            probe.waitForFinished(Patience);
            running_ = probe.readAllStandardOutput().contains("window id");
            if (!running_)
                QThread::msleep(50);
        }
    }
    ~WindowManager()
    {
        manager_.terminate();
        manager_.waitForFinished(Patience);
    }
    bool Running() const { return running_; }

private:
    QProcess manager_;
    bool running_ = false;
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

    // Clicks a control with the pointer through xdotool, as a mouse would.
    void Click(const QWidget* control) const
    {
        const QPoint at = control->mapToGlobal(control->rect().center());
        ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", "--sync", QString::number(at.x()),
                                                QString::number(at.y()), "click", "1"}),
                  0)
            << control->objectName().toStdString();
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

// Runs this program's window cases on the display.
void RunChild(const QString& display, const QString& size, const QString& cases)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(ChildVariable, size);
    environment.insert("DISPLAY", display);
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
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + cases});
    ASSERT_TRUE(child.waitForFinished(10 * Patience));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
}

} // namespace

TEST(XvfbScreen, WindowAndKeys)
{
    if (InChild())
        GTEST_SKIP() << "the child runs the window's cases";
    const struct {
        const char* size;
        const char* cases;
    } screens[] = {
        {"1366x768", "XvfbWindow.*"},
        {"1920x1080", "XvfbWindow.OpensWhole*"},
    };
    for (const auto& each : screens) {
        SCOPED_TRACE(each.size);
        const VirtualScreen screen(each.size);
        ASSERT_FALSE(screen.Display().isEmpty()) << "Xvfb did not start (scripts/setup.sh installs it)";
        const WindowManager manager(screen.Display());
        ASSERT_TRUE(manager.Running()) << "openbox did not start (scripts/setup.sh installs it)";
        RunChild(screen.Display(), each.size, each.cases);
    }
}

TEST_F(XvfbWindow, OpensWholeOnTheScreenAndNoControlIsClipped)
{
    const QStringList size = qEnvironmentVariable(ChildVariable).split('x');
    ASSERT_EQ(window->screen()->geometry().size(), QSize(size.value(0).toInt(), size.value(1).toInt()));
    // The whole window, the frame the manager put around it included, lies
    // within the free area the manager announces.
    const QRect room = WorkArea();
    ASSERT_FALSE(room.isEmpty());
    QRect frame;
    EXPECT_TRUE(WaitFor([&] {
        frame = ManagedFrame(window->winId());
        return !frame.isEmpty() && room.contains(frame);
    })) << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height() << " in "
        << room.width() << "x" << room.height();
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

    // The first digit after a unit key or "Go to" starts a new number, typed
    // or clicked: "455 kn" then "10700 kn" is 10.7 MHz, not 45 510 700 kHz.
    Keys({"1", "0", "k"});
    EXPECT_TRUE(WaitFor([] { return uFnc::GeneratorValues.FreqStart == 10000; })) << uFnc::GeneratorValues.FreqStart;
    Keys({"Escape", "4", "5", "5", "k", "1", "0", "7", "0", "0", "k"});
    EXPECT_TRUE(WaitFor([] { return uFnc::GeneratorValues.FreqStart == 10700000; }))
        << uFnc::GeneratorValues.FreqStart;
    for (QPushButton* key : {window->btn4, window->btn5, window->btn5, window->btnKHZ, window->btn1, window->btn0,
                             window->btnKHZ})
        Click(key);
    EXPECT_TRUE(WaitFor([] { return uFnc::GeneratorValues.FreqStart == 10000; })) << uFnc::GeneratorValues.FreqStart;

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
