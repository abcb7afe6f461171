/*
 * Reads the program's arguments with Qt's command-line parser before any application object
 * exists, and turns them into options or an exit code. Qt's own options are declared hidden so
 * that the parser accepts them and leaves them for Qt. Mistakes go to stderr with exit code 2, and
 * help and version go to stdout with exit code 0. Otherwise the headless flag and instance name
 * are returned, with ExitCode left as TCommandLine sets it.
 */
#include "platform/CommandLine.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>

namespace platform {

namespace {

// Options the application object takes itself (those with a value first).
// They are declared here only so that they are not refused; Qt reads them.
const char* const QtValueOptions[] = {"platform", "platformpluginpath", "platformtheme", "plugin", "display",
                                      "geometry", "qwindowgeometry", "qwindowtitle", "qwindowicon", "style",
                                      "stylesheet", "session", "name", "title", "visual"};
// These take no value; listing them apart keeps the argument after them from being consumed as
// theirs.
const char* const QtFlagOptions[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// The local 8-bit encoding matches the terminal, and the flush makes the text appear even if the
// process ends right after.
void Print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

void HideQtOptions(QCommandLineParser& parser)
{
    for (const char* name : QtValueOptions) {
        // The value name makes the parser consume the following argument, so "-platform offscreen"
        // does not leave "offscreen" as a positional argument, which is refused below.
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : QtFlagOptions) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

} // namespace

TCommandLine ParseCommandLine(int argc, char** argv, const std::string& version,
                              const std::function<std::string(const std::string&)>& nameProblem)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Messages name the program by the file name of argv[0], falling back to ad9854 when argc is
    // 0.
    const QString program = argc > 0 ? QFileInfo(arguments.front()).fileName() : QStringLiteral("ad9854");

    QCommandLineParser parser;
    // Qt's options come with one dash (-platform offscreen), as Qt programs take them.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Control panel for an AD9854 DDS signal generator board on a serial port.\n"
                       "Settings: $XDG_CONFIG_HOME/ad9854/AD9854.INI (~/.config/ad9854/AD9854.INI),\n"
                       "those of the instance NAME in $XDG_CONFIG_HOME/ad9854/NAME/.\n"
                       "Qt's own options such as -platform and -style are accepted too."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption showVersion({QStringLiteral("v"), QStringLiteral("version")},
                                         QStringLiteral("Show the version and exit."));
    const QCommandLineOption headless(QStringLiteral("headless"),
                                      QStringLiteral("Run without a window: remote control only. Ends on SIGTERM."));
    parser.addOption(help);
    parser.addOption(showVersion);
    const QCommandLineOption instance(
        QStringLiteral("instance"),
        QStringLiteral("Run as the instance NAME, with its own settings, presets and remote port, "
                       "for one panel per board. NAME has letters, digits, - and _ (at most 32)."),
        QStringLiteral("NAME"));
    parser.addOption(headless);
    parser.addOption(instance);
    HideQtOptions(parser);

    TCommandLine result;
    // Sets ExitCode to 2 on the shared result and returns a copy, so each error path is a single
    // return.
    const auto mistake = [&](const QString& text) {
        Print(stderr,
              program + QStringLiteral(": ") + text + QStringLiteral("\nTry '") + program
                  + QStringLiteral(" --help' for more information.\n"));
        result.ExitCode = 2;
        return result;
    };
    // parse, unlike process, neither exits nor handles help and version itself, which is why both
    // are plain options checked below.
    if (!parser.parse(arguments))
        return mistake(parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        return mistake(QStringLiteral("unexpected argument '") + parser.positionalArguments().front()
                       + QLatin1Char('\''));
    const std::string name = parser.value(instance).toStdString();
    // nameProblem runs only when --instance is given, and an empty answer accepts the name. Errors
    // are checked before help and version, so --help together with a bad instance name exits with
    // 2.
    if (const std::string problem = parser.isSet(instance) ? nameProblem(name) : std::string(); !problem.empty())
        return mistake(QStringLiteral("invalid instance name '") + parser.value(instance) + QStringLiteral("': ")
                       + QString::fromStdString(problem));
    // Help takes precedence over version when both are given.
    if (parser.isSet(help)) {
        // Without an application object Qt cannot name the program itself.
        Print(stdout, parser.helpText().replace(QStringLiteral("<executable_name>"), program));
        result.ExitCode = 0;
        return result;
    }
    if (parser.isSet(showVersion)) {
        Print(stdout, program + QLatin1Char(' ') + QString::fromStdString(version) + QLatin1Char('\n'));
        result.ExitCode = 0;
        return result;
    }
    // Instance stays empty when the option was not given, because Qt's value() returns an empty
    // string for an unset option.
    result.Options.Headless = parser.isSet(headless);
    result.Options.Instance = name;
    return result;
}

} // namespace platform
