#pragma once
// The SCPI language of the remote interface, without any network or window:
// splitting a message into commands, matching headers in their long or short
// form with optional nodes, and reading parameters. A command table binds
// headers to actions; the session (ScpiSession.h) runs them in order.
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace scpi {

// Standard error codes and their texts.
enum TErrorCode : int {
    NoError = 0,
    CommandError = -100,
    SyntaxError = -102,
    ParameterNotAllowed = -108,
    MissingParameter = -109,
    UndefinedHeader = -113,
    HeaderSuffixOutOfRange = -114,
    InvalidSuffix = -131,
    SettingsConflict = -221,
    DataOutOfRange = -222,
    TooMuchData = -223,
    IllegalParameterValue = -224,
    HardwareError = -240,
    HardwareMissing = -241,
    DeviceSpecificError = -300,
    SelfTestFailed = -330,
    QueueOverflow = -350,
    QueryDeadlocked = -430,
};
const char* ErrorText(int code);

// An error a command raises; detail, when given, follows the text after ';'.
class EScpiError : public std::runtime_error {
public:
    EScpiError(int code, const std::string& detail = {});
    int Code() const { return code_; }
    const std::string& Detail() const { return detail_; }
    // The reply of SYSTem:ERRor?: <code>,"<text>[;<detail>]".
    std::string ReplyText() const;

private:
    int code_;
    std::string detail_;
};

// What a client sent, as an error detail quotes it: at most MaxQuoted
// characters, a longer text cut with "..." (a reply must not echo a flood).
constexpr std::size_t MaxQuoted = 80;
std::string Quoted(std::string_view text);

// -222 with the range the parameter allows, "0 ... 99999999 Hz"; the session
// puts the command's header in front of it.
EScpiError OutOfRange(const std::string& min, const std::string& max, std::string_view unit = {});

// One command of a message, split but not yet matched.
struct TCommandText {
    std::string Header;               // as written, without the leading ':' and the '?'
    bool Query = false;
    bool Rooted = false; // written with a leading ':'
    std::vector<std::string> Params;  // trimmed, quotes kept
};

// Splits one message line at ';' (outside quoted strings) into its commands.
// Empty commands are skipped. Throws EScpiError for a malformed header.
std::vector<TCommandText> SplitMessage(std::string_view line);

// A header pattern, nodes separated by ':'; a node in brackets is optional and
// '|' separates alternatives: "[SOURce]:FREQuency:[CW|FIXed]". Upper-case
// letters (and trailing digits) give the short form, the whole word the long one.
// A written node may carry the numeric suffix 1 where the pattern has none
// (SOURce1, OUTPut1). With anySuffix, every numeric suffix is overlooked on
// both sides: a header that matches only then has a suffix out of range.
bool HeaderMatches(std::string_view pattern, std::string_view header, bool anySuffix = false);

// ---- Parameters --------------------------------------------------------------

// The numbers of these parameters are decimal with an optional exponent, or
// #H, #B and #Q integers (no unit after those: they count the base unit).

// A number with an optional unit for a frequency; MINimum and MAXimum give the
// limits. Rounded to whole Hz; outside 0 ... max raises -222.
std::int32_t FrequencyParam(const std::string& text, std::int32_t max);
// A time in seconds (S or MS allowed), in whole milliseconds, 0 ... max ms.
std::int32_t MillisecondsParam(const std::string& text, std::int32_t maxMs);
// A time in seconds (S or MS allowed), in whole microseconds, minUs ... maxUs;
// MINimum and MAXimum give those bounds.
std::int64_t MicrosecondsParam(const std::string& text, std::int64_t minUs, std::int64_t maxUs);
// A plain number without unit, rounded, min ... max. Also #H, #B and #Q forms.
std::int64_t IntegerParam(const std::string& text, std::int64_t min, std::int64_t max);
// ON|OFF|1|0.
bool BooleanParam(const std::string& text);
// Whether the text is the mnemonic (long or short form).
bool ChoiceIs(const std::string& text, std::string_view mnemonic);
// One of the given mnemonics (long/short form); returns its index.
std::size_t ChoiceParam(const std::string& text, const std::vector<std::string_view>& mnemonics);

// ---- Command table -----------------------------------------------------------

struct TPanelState;

struct TCall {
    const std::vector<std::string>& Params;
    std::string Reply;  // set by a query
    // For a command that may not return for long (it runs an output loop):
    // lets the client's later commands go on from then. Empty for queries.
    std::function<void()> Continue;
    // The state a query on the server's thread reads; null on the window's thread.
    const TPanelState* State = nullptr;
    // Set by a query whose reply comes later (it waits for the window).
    bool Deferred = false;
    // An error a command reports beside its reply (*TST?).
    std::optional<EScpiError> Error;
    const TPanelState& Panel() const;
    // The only parameter; raises -109 or -108 when there is not exactly one.
    const std::string& Param() const;
    void NoParams() const;
};

struct TCommand {
    std::string Pattern;
    // Changes state: runs on the window's thread where user input would (see
    // TCommandTable::Post); later commands of the same client wait for it.
    std::function<void(TCall&)> Set;
    // Reads state: answered at once on the server's thread from the state the
    // window published (TCall::Panel).
    std::function<void(TCall&)> Query;
    // The query acts on the device: it runs on the window's thread as Set does.
    bool QueryOnWindow = false;
};

// The first command whose pattern matches the header, or nullptr.
const TCommand* FindCommand(const std::vector<TCommand>& commands, std::string_view header, bool anySuffix = false);

struct TCommandTable {
    std::vector<TCommand> Commands;
    // Called on the server's thread: runs an action on the window's thread
    // where the user's own input is handled, in the order posted.
    std::function<void(std::function<void()>)> Post;
    // The window's thread: runs an action at the next turn of its event loop.
    std::function<void(std::function<void()>)> Later;
    // The window's thread: publishes the state queries read. Called after a
    // posted action, before its client goes on.
    std::function<void()> Publish;
    // The window's thread: calls done once every frame of the actions run so
    // far has left the serial port.
    std::function<void(std::function<void()>)> Sync;
    const TCommand* Find(std::string_view header) const { return FindCommand(Commands, header); }
};

// The texts of a reply number: whole numbers as they are, seconds from ms.
std::string SecondsText(std::int32_t ms);

} // namespace scpi
