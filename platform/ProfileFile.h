#pragma once
// Profile ("INI") file access with the semantics desktop programs expect:
// section and key names match without regard to case, anything missing yields
// the default, lines the program does not write stay as they are, and a write
// replaces the file atomically.
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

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
// a file without any write permission bit counts as read-only and is not replaced,
// nor is a file replaced by one larger than MaxProfileFileBytes. A file reached
// through a symbolic link is changed where it lives; the link stays.
void WriteProfileString(const std::string& file, const std::string& section,
                        const std::string& key, const std::string& value);

// ---- Whole sections ---------------------------------------------------------

// A section's entries, key and value, in file order.
using TProfileEntries = std::vector<std::pair<std::string, std::string>>;

// Every section name in file order, once (names that differ only in case are one).
std::vector<std::string> ReadProfileSectionNames(const std::string& file);
// The entries of the first section of that name; nothing when there is none.
std::optional<TProfileEntries> ReadProfileSection(const std::string& file, const std::string& section);
// Replaces the section's entries with these, or appends the section. Blank
// lines, comments and every other section stay; a second section of the same
// name goes. A key with "=" or a key or value with a line break would change
// the file's structure: std::invalid_argument. Fails as WriteProfileString does.
void WriteProfileSection(const std::string& file, const std::string& section, const TProfileEntries& entries);
// Removes the section's header and entries (comments in it stay); false when
// there is no such section. Fails as WriteProfileString does.
bool EraseProfileSection(const std::string& file, const std::string& section);

} // namespace platform
