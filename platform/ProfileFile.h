#pragma once
// Profile ("INI") file access with the semantics desktop programs expect:
// section and key names match without regard to case, anything missing yields
// the default, lines the program does not write stay as they are, and a write
// replaces the file atomically.
#include <cstddef>
#include <stdexcept>
#include <string>

namespace platform {

class EProfileWriteError : public std::runtime_error {
public:
    // what() is "Unable to write to <file>"; the reason, when known, is apart.
    explicit EProfileWriteError(const std::string& file, std::string reason = {});
    const std::string& Reason() const { return reason_; }

private:
    std::string reason_;
};

// A settings file is small; anything larger is not read (nor replaced).
constexpr std::size_t MaxProfileFileBytes = 1024 * 1024;

// Why the file cannot be read as a profile file (not a regular file, larger
// than MaxProfileFileBytes, unreadable), or empty when it can or is absent.
// Such a file reads as all defaults.
std::string ProfileFileProblem(const std::string& file);

std::string ReadProfileString(const std::string& file, const std::string& section,
                              const std::string& key, const std::string& defaultValue);

// Creates the folder, file, section or key as needed. Throws EProfileWriteError
// ("Unable to write to <file>") and leaves an existing file untouched on failure;
// a file without any write permission bit counts as read-only and is not replaced.
void WriteProfileString(const std::string& file, const std::string& section,
                        const std::string& key, const std::string& value);

} // namespace platform
