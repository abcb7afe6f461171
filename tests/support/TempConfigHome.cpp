/*
 * Creates a unique folder under the system temp directory and points XDG_CONFIG_HOME at it. Any
 * earlier value is remembered, so the destructor can restore it or unset the variable. The
 * settings file path comes from uCfg::SettingsFilePath on each call, so it follows the variable as
 * it is set at that moment.
 */
#include "tests/support/TempConfigHome.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "logic/uCfg.h"

TempConfigHome::TempConfigHome()
{
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) {
        hadPrevious_ = true;
        previous_ = old;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "ad9854-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so after success pattern holds the name of the folder
    // it created.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
    setenv("XDG_CONFIG_HOME", path_.c_str(), 1);
}

TempConfigHome::~TempConfigHome()
{
    std::error_code ignored;
    // Permissions are widened to owner_all first so entries with narrowed permissions can still be
    // walked and removed; every error goes to ignored, so the destructor never throws.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
    if (hadPrevious_)
        setenv("XDG_CONFIG_HOME", previous_.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

std::string TempConfigHome::SettingsFile() const
{
    return uCfg::SettingsFilePath();
}

void TempConfigHome::WriteSettingsFile(const std::string& content) const
{
    const std::filesystem::path file = SettingsFile();
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream is closed at the end of the statement, so the file is complete when the
    // method returns; binary mode writes the content byte for byte.
    std::ofstream(file, std::ios::binary) << content;
}

std::string TempConfigHome::ReadSettingsFile() const
{
    std::ifstream in(SettingsFile(), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}
