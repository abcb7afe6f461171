#pragma once
// Points XDG_CONFIG_HOME at a fresh temporary folder for the lifetime of the
// object, so settings are read from and written to a real file of the test's own.
#include <string>

class TempConfigHome {
public:
    TempConfigHome();
    ~TempConfigHome();
    TempConfigHome(const TempConfigHome&) = delete;
    TempConfigHome& operator=(const TempConfigHome&) = delete;

    const std::string& Path() const { return path_; }
    // Path of the settings file inside it (may not exist yet).
    std::string SettingsFile() const;
    // Writes the whole settings file (creating its folder).
    void WriteSettingsFile(const std::string& content) const;
    std::string ReadSettingsFile() const;

private:
    std::string path_;
    std::string previous_;
    bool hadPrevious_ = false;
};
