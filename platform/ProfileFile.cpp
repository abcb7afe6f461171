#include "platform/ProfileFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace platform {

namespace fs = std::filesystem;

namespace {

std::string AbsolutePath(const std::string& file)
{
    std::error_code ignored;
    const fs::path absolute = fs::absolute(file, ignored);
    return absolute.empty() ? file : absolute.string();
}

} // namespace

EProfileWriteError::EProfileWriteError(const std::string& file, std::string reason)
    : std::runtime_error("Unable to write to " + AbsolutePath(file)), reason_(std::move(reason))
{
}

namespace {

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

// One line of the file. Text excludes the line break; Break is "\n", "\r\n" or
// empty for a last line without one, so writing Text + Break gives the
// original bytes back.
struct TLine {
    std::string Text;
    std::string Break;
};

std::string_view Trim(std::string_view text)
{
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool SameName(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// The section a header line opens, or nothing for any other line.
std::optional<std::string_view> SectionName(std::string_view line)
{
    line = Trim(line);
    if (line.size() < 2 || line.front() != '[')
        return std::nullopt;
    const auto close = line.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return Trim(line.substr(1, close - 1));
}

struct TEntry {
    std::string_view Key;
    std::string_view Value;
};

// The key and value of an entry line; comments and other lines give nothing.
std::optional<TEntry> Entry(std::string_view line)
{
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#')
        return std::nullopt;
    const auto equals = trimmed.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    return TEntry{Trim(trimmed.substr(0, equals)), Trim(trimmed.substr(equals + 1))};
}

bool IsKeyLine(std::string_view line, std::string_view key)
{
    const auto entry = Entry(line);
    return entry && SameName(entry->Key, key);
}

std::vector<TLine> SplitLines(std::string_view content)
{
    std::vector<TLine> lines;
    while (!content.empty()) {
        const auto newline = content.find('\n');
        std::string_view text = content.substr(0, newline);
        std::string_view brk;
        if (newline != std::string_view::npos) {
            brk = "\n";
            if (!text.empty() && text.back() == '\r') {
                text.remove_suffix(1);
                brk = "\r\n";
            }
            content.remove_prefix(newline + 1);
        } else {
            content = {};
        }
        lines.push_back({std::string(text), std::string(brk)});
    }
    return lines;
}

// Whole file content; empty when the file does not exist, nothing when it
// exists but cannot be read (it must then not be overwritten), with the reason
// in whyNot. Only a regular file of at most MaxProfileFileBytes is read: a FIFO
// would block and a device such as /dev/zero never ends.
std::optional<std::string> ReadFileBytes(const std::string& file, std::string* whyNot = nullptr)
{
    const auto fail = [whyNot](std::string reason) {
        if (whyNot)
            *whyNot = std::move(reason);
        return std::nullopt;
    };
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return std::string();
        return fail(std::strerror(errno));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail("not a regular file");
    }
    const std::string tooLarge = "larger than " + std::to_string(MaxProfileFileBytes / 1024) + " KiB";
    if (static_cast<std::size_t>(info.st_size) > MaxProfileFileBytes) {
        ::close(fd);
        return fail(tooLarge);
    }
    std::string content;
    char buffer[65536];
    ssize_t n = 0;
    while (content.size() <= MaxProfileFileBytes &&
           ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))) {
        if (n > 0)
            content.append(buffer, static_cast<std::size_t>(n));
    }
    const int readErrno = errno;
    ::close(fd);
    if (n < 0)
        return fail(std::strerror(readErrno));
    if (content.size() > MaxProfileFileBytes)  // it grew while being read
        return fail(tooLarge);
    return content;
}

// The parsed file: an optional byte order mark, then the lines.
struct TProfile {
    std::string Bom;
    std::vector<TLine> Lines;
};

TProfile ParseProfile(std::string_view content)
{
    TProfile profile;
    if (content.substr(0, Utf8Bom.size()) == Utf8Bom) {
        profile.Bom = Utf8Bom;
        content.remove_prefix(Utf8Bom.size());
    }
    profile.Lines = SplitLines(content);
    return profile;
}

// Index of the first line holding the key inside a section of that name
// (a section may appear more than once; the first entry wins).
std::optional<std::size_t> FindKey(const std::vector<TLine>& lines, std::string_view section, std::string_view key)
{
    bool inSection = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const auto name = SectionName(lines[i].Text))
            inSection = SameName(*name, section);
        else if (inSection && IsKeyLine(lines[i].Text, key))
            return i;
    }
    return std::nullopt;
}

// Index just after the last non-blank line of the first section of that name
// (the header itself when the section is empty), or nothing when absent.
std::optional<std::size_t> SectionEnd(const std::vector<TLine>& lines, std::string_view section)
{
    std::optional<std::size_t> end;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name = SectionName(lines[i].Text);
        if (name && end)
            break;
        if (name && SameName(*name, section))
            end = i + 1;
        else if (end && !Trim(lines[i].Text).empty())
            end = i + 1;
    }
    return end;
}

// The break the file uses; a new file gets plain newlines.
std::string LineBreakOf(const std::vector<TLine>& lines)
{
    for (const TLine& line : lines) {
        if (!line.Break.empty())
            return line.Break;
    }
    return "\n";
}

void InsertLines(std::vector<TLine>& lines, std::size_t at, std::vector<TLine> added, const std::string& brk)
{
    // The line before the insertion point may be a last line without a break.
    if (at > 0 && lines[at - 1].Break.empty())
        lines[at - 1].Break = brk;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
}

void SetEntry(TProfile& profile, const std::string& section, const std::string& key, const std::string& value)
{
    std::vector<TLine>& lines = profile.Lines;
    const std::string brk = LineBreakOf(lines);
    if (const auto found = FindKey(lines, section, key)) {
        lines[*found].Text = std::string(Entry(lines[*found].Text)->Key) + "=" + value;
    } else if (const auto end = SectionEnd(lines, section)) {
        InsertLines(lines, *end, {{key + "=" + value, brk}}, brk);
    } else {
        InsertLines(lines, lines.size(), {{"[" + section + "]", brk}, {key + "=" + value, brk}}, brk);
    }
}

std::string Serialize(const TProfile& profile)
{
    std::string content = profile.Bom;
    for (const TLine& line : profile.Lines)
        content += line.Text + line.Break;
    return content;
}

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void SyncFolder(const fs::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Writes a temporary file beside the target and renames it over the target,
// so readers see either the old or the new file, never a part of one.
// Returns the reason of a failure, or empty on success.
std::string ReplaceFile(const fs::path& target, std::string_view content)
{
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    // Renaming would replace even a file its owner made read-only, and root
    // passes every access check: the permission bits decide.
    if (exists && ((old.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0))
        return "the file is read-only";
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    std::string temporary = target.string() + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return std::strerror(errno);
    const mode_t mode = exists ? (old.st_mode & 07777) : 0644;
    const bool written = ::fchmod(fd, mode) == 0 && WriteAll(fd, content) && ::fsync(fd) == 0;
    int failure = written ? 0 : errno;
    if (::close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure == 0 && ::rename(temporary.c_str(), target.c_str()) != 0)
        failure = errno;
    if (failure != 0) {
        ::unlink(temporary.c_str());
        return std::strerror(failure);
    }
    SyncFolder(target.parent_path());
    return {};
}

// A settings file reached through a symbolic link is changed where it lives;
// the link stays.
fs::path WriteTarget(const std::string& file)
{
    std::error_code error;
    fs::path target = fs::absolute(file, error);
    if (fs::is_symlink(target, error)) {
        const fs::path resolved = fs::weakly_canonical(target, error);
        if (!error)
            target = resolved;
    }
    return target;
}

} // namespace

std::string ReadProfileString(const std::string& file, const std::string& section, const std::string& key,
                              const std::string& defaultValue)
{
    const auto content = ReadFileBytes(file);
    if (!content)
        return defaultValue;
    const TProfile profile = ParseProfile(*content);
    const auto found = FindKey(profile.Lines, section, key);
    if (!found)
        return defaultValue;
    return std::string(Entry(profile.Lines[*found].Text)->Value);
}

void WriteProfileString(const std::string& file, const std::string& section, const std::string& key,
                        const std::string& value)
{
    const fs::path target = WriteTarget(file);
    std::string whyNot;
    const auto content = ReadFileBytes(target, &whyNot);
    if (!content)
        throw EProfileWriteError(file, whyNot);
    // A line break would end the entry early and turn the rest into a line of
    // its own; an entry is one line, so breaks become blanks.
    std::string oneLine = value;
    std::replace_if(oneLine.begin(), oneLine.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    TProfile profile = ParseProfile(*content);
    SetEntry(profile, section, key, oneLine);
    if (const std::string failure = ReplaceFile(target, Serialize(profile)); !failure.empty())
        throw EProfileWriteError(file, failure);
}

std::string ProfileFileProblem(const std::string& file)
{
    std::string whyNot;
    return ReadFileBytes(file, &whyNot) ? std::string() : whyNot;
}

} // namespace platform
