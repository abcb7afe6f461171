// Settings that cannot be read or stored, with real files in a temporary
// XDG_CONFIG_HOME. The tests run as root, for whom file modes do not block a
// write: places that fail for everyone stand in (a file in the place of the
// folder, a FIFO, a device), and "read-only" is the file's write permission
// bits, which is what the user means by it.
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <filesystem>
#include <fstream>
#include <functional>

#include "WindowFixture.h"
#include "platform/ErrorDisplay.h"

namespace fs = std::filesystem;

namespace {

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Answers the close question as given, and gives the test's default back.
class CloseAnswer {
public:
    // Keeps the hook that was set before, so the destructor can put it back when the scope ends.
    // While the object lives, each close question is recorded in CapturedQuestions and answered
    // with closeAnyway, so questions can still be counted after the scope.
    explicit CloseAnswer(bool closeAnyway) : saved_(platform::AskCloseAnyway)
    {
        platform::AskCloseAnyway = [closeAnyway](const std::string& text) {
            CapturedQuestions().push_back(text);
            return closeAnyway;
        };
    }
    ~CloseAnswer() { platform::AskCloseAnyway = saved_; }

private:
    std::function<bool(const std::string&)> saved_;
};

struct UnreadableCase {
    const char* name;
    std::function<void(const fs::path& file)> make;
    const char* reason;
    std::function<void(const fs::path& file)> expectUnchanged;
};

} // namespace

TEST_F(WindowTest, UnreadableSettingsAreReportedOnceAndUseTheDefaults)
{
    // This is one byte over 1024 × 1024 = 1 048 576, the smallest content that must be refused as
    // too large.
    const std::string big(1024 * 1024 + 1, ';');
    // Each case makes something at the settings path that cannot be read. It then checks that
    // neither start-up nor close replaced it.
    const UnreadableCase cases[] = {
        {"a FIFO", [](const fs::path& file) { ASSERT_EQ(mkfifo(file.c_str(), 0644), 0); }, "not a regular file",
         [](const fs::path& file) { EXPECT_TRUE(fs::is_fifo(file)); }},
        {"a link to /dev/zero", [](const fs::path& file) { fs::create_symlink("/dev/zero", file); },
         "not a regular file",
         [](const fs::path& file) { EXPECT_EQ(fs::read_symlink(file), fs::path("/dev/zero")); }},
        {"a file over 1 MiB", [&](const fs::path& file) { std::ofstream(file) << big; }, "larger than 1024 KiB",
         [&](const fs::path& file) { EXPECT_EQ(fs::file_size(file), big.size()); }},
        {"a folder", [](const fs::path& file) { fs::create_directory(file); }, "not a regular file",
         [](const fs::path& file) { EXPECT_TRUE(fs::is_directory(file)); }},
    };
    for (const UnreadableCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh window and shared state, so errors and questions left by
        // the previous case are not counted.
        window.reset();
        ResetSharedState();
        const fs::path file = config.SettingsFile();
        // remove_all clears whatever the previous case left there, a folder included, before the
        // new thing is made.
        fs::remove_all(file);
        fs::create_directories(file.parent_path());
        c.make(file);

        TfrmAD9854& w = Start();
        // The error is checked only after a few event rounds, so that a report made after the show
        // has arrived before it is counted.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        ASSERT_EQ(CapturedErrors().size(), 1u);
        EXPECT_EQ(CapturedErrors()[0], "Settings file " + file.string() + " not read: " + c.reason +
                                           ". The defaults are used and the file is not replaced.");
        // The defaults in use: COM 5, start 500000, stop 1000000.
        EXPECT_EQ(w.edCom->text(), "5");
        EXPECT_EQ(uFnc::GeneratorValues.FreqStart, 500000);
        EXPECT_EQ(uFnc::GeneratorValues.FreqStop, 1000000);

        // Storing fails: the user is told and closes anyway; the file stays.
        EXPECT_TRUE(w.close());
        ASSERT_EQ(CapturedQuestions().size(), 1u);
        EXPECT_TRUE(Contains(CapturedQuestions()[0], "Unable to write to " + file.string() + ": " + c.reason))
            << CapturedQuestions()[0];
        // The failed store happens at close, so the thing made at the path must still be exactly
        // what the case built.
        c.expectUnchanged(file);
        // The count is still one, because the failed store is reported in the close question and
        // not as a second error.
        EXPECT_EQ(CapturedErrors().size(), 1u);
    }
}

TEST_F(WindowTest, ReadOnlySettingsFileIsNotReplacedAndTheUserMayStay)
{
    config.WriteSettingsFile("[GENERATOR]\nFREKQUENY1=1000\n");
    const fs::path file = config.SettingsFile();
    // Only the read bits are left. The tests run as root, so the refusal expected below can only
    // come from these bits and not from the system.
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    TfrmAD9854& w = Start();
    EXPECT_EQ(uFnc::GeneratorValues.FreqStart, 1000);
    // Pressing 2 then kHz gives 2000, a change that close then has to store.
    Click({"btn2", "btnKHZ"});
    ASSERT_EQ(uFnc::GeneratorValues.FreqStart, 2000);

    {
        // Answering no refuses the close. The window stays open and the changed value stays
        // unsaved.
        const CloseAnswer stay(false);
        EXPECT_FALSE(w.close());
        EXPECT_TRUE(w.isVisible());
    }
    ASSERT_EQ(CapturedQuestions().size(), 1u);
    EXPECT_TRUE(Contains(CapturedQuestions()[0], "Unable to write to " + file.string() + ": the file is read-only"))
        << CapturedQuestions()[0];
    EXPECT_TRUE(Contains(CapturedQuestions()[0], "Close anyway"));

    {
        const CloseAnswer closeAnyway(true);
        // Answering yes closes the window without writing; this is the second question, one per
        // close attempt.
        EXPECT_TRUE(w.close());
        EXPECT_FALSE(w.isVisible());
    }
    EXPECT_EQ(CapturedQuestions().size(), 2u);
    // Both the content and the permission bits are as before, so nothing was written or rewritten
    // around the read-only file.
    EXPECT_EQ(config.ReadSettingsFile(), "[GENERATOR]\nFREKQUENY1=1000\n");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_TRUE(CapturedErrors().empty());
}

TEST_F(WindowTest, SettingsThatCannotBeStoredAtASignalAreReportedOnStandardError)
{
    TfrmAD9854& w = Start();
    const fs::path folder = fs::path(config.SettingsFile()).parent_path();
    fs::remove_all(folder);
    // A regular file stands where the settings folder should be. Any write under it then fails
    // with Not a directory, even for root.
    std::ofstream(folder) << "not a folder";

    testing::internal::CaptureStderr();
    // The signal path has no one to ask. It writes one line to standard error and closes, with no
    // question and no error box.
    w.CloseOnSignal();
    const std::string stderrText = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(stderrText, "ad9854: settings not stored: Unable to write to " + config.SettingsFile() +
                              ": Not a directory\n");
    EXPECT_TRUE(CapturedQuestions().empty());
    EXPECT_TRUE(CapturedErrors().empty());
}
