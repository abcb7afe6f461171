/*
 * Reads and writes the [REMOTE] entries of a settings file. Reading starts from the struct's
 * defaults and replaces each entry that the file holds. An unreadable file, or any entry that does
 * not parse, leaves a problem text and turns remote control off, because these entries decide
 * whether a port opens. Problems from several entries are joined with "; ". Writing sets all three
 * entries from the struct.
 */
#include "logic/uRemoteCfg.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string_view>

#include "logic/uCfg.h"
#include "platform/Blanks.h"
#include "platform/ProfileFile.h"

namespace uRemoteCfg {

namespace {

constexpr const char* Section = "REMOTE";
// No profile value holds a line break: this default tells a missing entry.
const std::string Missing = "\n";
// A value quoted back in a problem text is cut here: the file may hold anything.
constexpr std::size_t QuotedValueMax = 40;

std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// Example: " Yes " trims and lowers to "yes" and gives true; "2" matches no spelling and gives
// nullopt.
std::optional<bool> Switch(std::string_view value)
{
    struct TSpelling {
        const char* On;
        const char* Off;
    };
    static constexpr std::array<TSpelling, 4> Spellings{{{"1", "0"}, {"yes", "no"}, {"true", "false"}, {"on", "off"}}};
    const std::string word = Lower(platform::TrimBlanks(value));
    for (const TSpelling& spelling : Spellings) {
        if (word == spelling.On)
            return true;
        if (word == spelling.Off)
            return false;
    }
    return std::nullopt;
}

std::optional<std::uint16_t> PortNumber(std::string_view value)
{
    const std::string_view digits = platform::TrimBlanks(value);
    // At most five digits keeps stoi within int range, and the range check then refuses 0 and
    // 65536 to 99999; signs and inner blanks are refused because every byte must be a digit.
    if (digits.empty() || digits.size() > 5
        || !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
        return std::nullopt;
    const int number = std::stoi(std::string(digits));
    if (number < 1 || number > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(number);
}

std::string Entry(const std::string& file, const char* key, const std::string& value)
{
    // The quoted value is cut to 40 characters plus "...", so a long or odd entry cannot swell the
    // problem text.
    const std::string shown = value.size() > QuotedValueMax ? value.substr(0, QuotedValueMax) + "..." : value;
    return "[" + std::string(Section) + "] " + key + "=" + shown + " in " + file;
}

} // namespace

TRemoteSettings ReadRemoteSettings()
{
    return ReadRemoteSettingsFrom(uCfg::SettingsFilePath());
}

TRemoteSettings ReadRemoteSettingsFrom(const std::string& file)
{
    // Missing as the default tells an absent entry apart from one that is present but empty.
    const auto read = [&file](const char* key) { return platform::ReadProfileString(file, Section, key, Missing); };
    TRemoteSettings settings;
    const auto report = [&settings](const std::string& problem) {
        settings.Problem += (settings.Problem.empty() ? "" : "; ") + problem;
    };
    // A file problem stops all other checks: nothing else is read and Enabled is false.
    if (const std::string problem = platform::ProfileFileProblem(file); !problem.empty()) {
        settings.Enabled = false;
        settings.Problem = problem;
        return settings;
    }
    if (const std::string enabled = read("ENABLED"); enabled != Missing) {
        const std::optional<bool> on = Switch(enabled);
        if (on)
            settings.Enabled = *on;
        else
            report(Entry(file, "ENABLED", enabled) + " is none of 1/0, yes/no, true/false, on/off");
    }
    if (const std::string port = read("PORT"); port != Missing) {
        const std::optional<std::uint16_t> number = PortNumber(port);
        if (number)
            settings.Port = *number;
        else
            report(Entry(file, "PORT", port) + " is no port number (1 to 65535)");
    }
    const std::string address = read("ADDRESS");
    if (address != Missing && !address.empty())
        settings.Address = address;
    // Example: ENABLED=1 with PORT=abc still ends disabled, since any problem keeps the port
    // closed.
    if (!settings.Problem.empty())
        settings.Enabled = false;
    return settings;
}

void WriteRemoteSettings(const TRemoteSettings& settings)
{
    const std::string file = uCfg::SettingsFilePath();
    // Enabled is written as "1" or "0", spellings that Switch reads back.
    platform::WriteProfileString(file, Section, "ENABLED", settings.Enabled ? "1" : "0");
    platform::WriteProfileString(file, Section, "ADDRESS", settings.Address);
    platform::WriteProfileString(file, Section, "PORT", std::to_string(settings.Port));
}

bool IsLoopback(const std::string& address)
{
    // This is a plain text test: any address that starts with "127." counts, and no host name
    // other than "localhost" is resolved.
    return address.rfind("127.", 0) == 0 || address == "::1" || address == "localhost";
}

} // namespace uRemoteCfg
