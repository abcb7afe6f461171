#pragma once
// Profile ("INI") file access with the semantics desktop programs expect:
// section and key names match without regard to case, anything missing yields
// the default, lines the program does not write stay as they are, and a write
// replaces the file atomically.
#include <stdexcept>
#include <string>

namespace platform {

class EProfileWriteError : public std::runtime_error {
public:
    explicit EProfileWriteError(const std::string& file);
};

std::string ReadProfileString(const std::string& file, const std::string& section,
                              const std::string& key, const std::string& defaultValue);

// Creates the folder, file, section or key as needed. Throws EProfileWriteError
// ("Unable to write to <file>") and leaves an existing file untouched on failure.
void WriteProfileString(const std::string& file, const std::string& section,
                        const std::string& key, const std::string& value);

} // namespace platform
