#include "platform/ProfileFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/Blanks.h"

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
    line = TrimBlanks(line);
    if (line.size() < 2 || line.front() != '[')
        return std::nullopt;
    const auto close = line.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return TrimBlanks(line.substr(1, close - 1));
}

struct TEntry {
    std::string_view Key;
    std::string_view Value;
};

// The key and value of an entry line; comments and other lines give nothing.
std::optional<TEntry> Entry(std::string_view line)
{
    const std::string_view trimmed = TrimBlanks(line);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#')
        return std::nullopt;
    const auto equals = trimmed.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    return TEntry{TrimBlanks(trimmed.substr(0, equals)), TrimBlanks(trimmed.substr(equals + 1))};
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
        else if (end && !TrimBlanks(lines[i].Text).empty())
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

// The header line and the end (the next header or the file's end) of every
// section of that name, in file order.
struct TSpan {
    std::size_t Header;
    std::size_t End;
};

std::vector<TSpan> SectionSpans(const std::vector<TLine>& lines, std::string_view section)
{
    std::vector<TSpan> spans;
    bool inSection = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name = SectionName(lines[i].Text);
        if (!name)
            continue;
        if (inSection)
            spans.back().End = i;
        inSection = SameName(*name, section);
        if (inSection)
            spans.push_back({i, lines.size()});
    }
    return spans;
}

// Removes the lines of a span that match; returns where the first one was.
template <class Matches>
std::optional<std::size_t> RemoveLines(std::vector<TLine>& lines, TSpan span, Matches matches)
{
    std::optional<std::size_t> first;
    for (std::size_t i = span.End; i-- > span.Header;) {
        if (!matches(i, lines[i].Text))
            continue;
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
        first = i;
    }
    return first;
}

bool IsEntryLine(std::size_t, std::string_view line)
{
    return Entry(line).has_value();
}

// A section's own lines are its header and its entries; blank lines and
// comments between them belong to the person who wrote them and stay.
void EraseSection(std::vector<TLine>& lines, TSpan span)
{
    RemoveLines(lines, span, [span](std::size_t i, std::string_view line) {
        return i == span.Header || Entry(line).has_value();
    });
}

// An entry is one line, its key a name: a break in either, or "=" in the key,
// would change the file's structure.
TLine EntryLine(const std::string& key, const std::string& value, const std::string& brk)
{
    const auto isBreak = [](char c) { return c == '\r' || c == '\n'; };
    if (TrimBlanks(key).empty() || key.find('=') != std::string::npos || std::any_of(key.begin(), key.end(), isBreak) ||
        std::any_of(value.begin(), value.end(), isBreak))
        throw std::invalid_argument("A profile entry is one line with a name before \"=\": " + key);
    return {key + "=" + value, brk};
}

void ReplaceSection(TProfile& profile, const std::string& section, const TProfileEntries& entries)
{
    std::vector<TLine>& lines = profile.Lines;
    const std::string brk = LineBreakOf(lines);
    std::vector<TLine> added;
    for (const auto& [key, value] : entries)
        added.push_back(EntryLine(key, value, brk));
    const std::vector<TSpan> spans = SectionSpans(lines, section);
    if (spans.empty()) {
        std::vector<TLine> header{{"[" + section + "]", brk}};
        // Set apart by a blank line, as a person lays out sections.
        if (!lines.empty() && !TrimBlanks(lines.back().Text).empty())
            header.insert(header.begin(), TLine{"", brk});
        added.insert(added.begin(), header.begin(), header.end());
        InsertLines(lines, lines.size(), std::move(added), brk);
        return;
    }
    // A name written twice reads as its first section; the later ones would
    // only come back to life when the first goes.
    for (std::size_t i = spans.size(); i-- > 1;)
        EraseSection(lines, spans[i]);
    const std::size_t at = RemoveLines(lines, spans.front(), IsEntryLine).value_or(spans.front().Header + 1);
    InsertLines(lines, at, std::move(added), brk);
}

// Reads the file a write changes, through a symbolic link to where it lives.
// Throws when it exists but cannot be read as a profile file.
TProfile ProfileToChange(const std::string& file, const fs::path& target)
{
    std::string whyNot;
    const auto content = ReadFileBytes(target, &whyNot);
    if (!content)
        throw EProfileWriteError(file, whyNot);
    return ParseProfile(*content);
}

// A file the next read would refuse is never written: the old one stays.
void StoreProfile(const std::string& file, const fs::path& target, const TProfile& profile)
{
    const std::string content = Serialize(profile);
    if (content.size() > MaxProfileFileBytes)
        throw EProfileWriteError(file, "it would grow larger than " + std::to_string(MaxProfileFileBytes / 1024) +
                                           " KiB, which is not read back");
    if (const std::string failure = ReplaceFile(target, content); !failure.empty())
        throw EProfileWriteError(file, failure);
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
    TProfile profile = ProfileToChange(file, target);
    // A line break would end the entry early and turn the rest into a line of
    // its own; an entry is one line, so breaks become blanks.
    std::string oneLine = value;
    std::replace_if(oneLine.begin(), oneLine.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    SetEntry(profile, section, key, oneLine);
    StoreProfile(file, target, profile);
}

std::vector<std::string> ReadProfileSectionNames(const std::string& file)
{
    std::vector<std::string> names;
    const auto content = ReadFileBytes(file);
    if (!content)
        return names;
    for (const TLine& line : ParseProfile(*content).Lines) {
        const auto name = SectionName(line.Text);
        if (name && std::none_of(names.begin(), names.end(), [&](const std::string& seen) { return SameName(seen, *name); }))
            names.emplace_back(*name);
    }
    return names;
}

std::optional<TProfileEntries> ReadProfileSection(const std::string& file, const std::string& section)
{
    const auto content = ReadFileBytes(file);
    if (!content)
        return std::nullopt;
    const TProfile profile = ParseProfile(*content);
    const std::vector<TSpan> spans = SectionSpans(profile.Lines, section);
    if (spans.empty())
        return std::nullopt;
    TProfileEntries entries;
    for (std::size_t i = spans.front().Header + 1; i < spans.front().End; ++i)
        if (const auto entry = Entry(profile.Lines[i].Text))
            entries.emplace_back(entry->Key, entry->Value);
    return entries;
}

void WriteProfileSection(const std::string& file, const std::string& section, const TProfileEntries& entries)
{
    const fs::path target = WriteTarget(file);
    TProfile profile = ProfileToChange(file, target);
    ReplaceSection(profile, section, entries);
    StoreProfile(file, target, profile);
}

bool EraseProfileSection(const std::string& file, const std::string& section)
{
    const fs::path target = WriteTarget(file);
    TProfile profile = ProfileToChange(file, target);
    const std::vector<TSpan> spans = SectionSpans(profile.Lines, section);
    if (spans.empty())
        return false;
    for (std::size_t i = spans.size(); i-- > 0;)
        EraseSection(profile.Lines, spans[i]);
    StoreProfile(file, target, profile);
    return true;
}

std::string ProfileFileProblem(const std::string& file)
{
    std::string whyNot;
    return ReadFileBytes(file, &whyNot) ? std::string() : whyNot;
}

} // namespace platform
