/*
 * Turns the program's arguments into a CommandLine holding an action with its text, or the game
 * folder to open, and words the messages for a display that cannot be used. ParseCommandLine
 * prints nothing: mistakes come back through UsageError as data, and AnswerCommandLine writes the
 * text and picks the exit status. Separately, ToolkitStartGuard covers the toolkit's start by
 * installing HoldOrEnd as message handler. Ordinary messages then collect in Held() until the
 * guard's destructor replays them through gPassedOn, while a fatal one ends the process with the
 * line from UnreachableDisplay.
 */
#include "ui/command_line.hpp"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <ostream>
#include <system_error>
#include <vector>

#include "core/program_info.hpp"

namespace zorvia {

namespace {

std::string VersionNumber() {
  return std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) + "." +
         std::to_string(kVersionRevision);
}

// GNU form: the command, the package in brackets when its name differs, the version, then the
// copyright and the licence.
std::string VersionText() {
  return std::string(kCommandName) + " (" + kProgramTitle + ") " + VersionNumber() +
         "\n"
         "Copyright (C) 2026 The Zorvia Utilities developers.\n"
         "License MIT: you may use, change and pass on this program freely.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

// Said after the options and arguments; the exit statuses are the manual page's.
constexpr const char* kHelpEnd =
    "\n"
    "The toolkit's own options, such as -platform, are not taken; its environment\n"
    "variables, such as QT_QPA_PLATFORM, still apply.\n"
    "\n"
    "Exit status:\n"
    "  0  the editor was closed, or the help or the version was shown\n"
    "  1  the editor could not start: a catalogue is missing or cannot be read, or there\n"
    "     is no display to open the window on\n"
    "  2  a mistake on the command line: an unknown option, more than one folder, or a\n"
    "     folder that does not exist or is not a folder\n";

// The argument that gave the unknown option `name`, as the player typed it ("-platform",
// "--frobnicate", without any "=value").
QString AsWritten(const QStringList& arguments, const QString& name) {
  // Starts at 1 because the first argument is the program's own name, which the parser skips as
  // well.
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments.at(i);
    // Everything after "--" is positional, so the unknown option cannot be there.
    if (argument == QLatin1String("--")) {
      break;
    }
    // For "--frobnicate=3" two dashes are dropped and the part before "=" is "frobnicate"; on a
    // match the answer is "--frobnicate", dashes kept.
    const qsizetype dashes = argument.startsWith(QLatin1String("--")) ? 2 : 1;
    if (argument.startsWith(QLatin1Char('-')) &&
        argument.mid(dashes).section(QLatin1Char('='), 0, 0) == name) {
      return argument.section(QLatin1Char('='), 0, 0);
    }
  }
  // No argument matched, so the name is shown with a single dash.
  return QLatin1Char('-') + name;
}

// The text is complete, with the command's name in front and a final newline, so it can be written
// out as it stands.
CommandLine UsageError(const QString& problem) {
  CommandLine command;
  command.action = CommandLine::Action::UsageError;
  command.text = std::string(kCommandName) + ": " + problem.toStdString() + "\nTry '" +
                 kCommandName + " --help' for more information.\n";
  return command;
}

// The folder as given, or the reason it cannot be the game folder.
CommandLine GameFolder(const QString& given) {
  const std::filesystem::path folder(given.toStdString());
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(folder, error);
  // An error that status() reported is kept, since it gives the actual reason; a path that exists
  // but is a file, say, gets not_a_directory.
  if (!error && !std::filesystem::is_directory(status)) {
    error = std::make_error_code(std::errc::not_a_directory);
  }
  std::filesystem::path absolute;
  // Skipped after a failure, because a successful absolute() would clear the error that is still
  // to be reported.
  if (!error) {
    absolute = std::filesystem::absolute(folder, error);
  }
  if (error) {
    // Both values go into one arg() call, so a folder name that itself contains "%2" is shown as
    // typed instead of being filled in.
    return UsageError(QStringLiteral("cannot use \"%1\" as the game folder: %2")
                          .arg(given, QString::fromStdString(error.message())));
  }
  CommandLine command;
  // Kept absolute, so a later change of the current folder does not alter which folder is meant:
  // "old" given in /srv becomes "/srv/old".
  command.gameDirectory = absolute.string();
  return command;
}

}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Edits the settings of the Zorvia game client, kept in zorvia.ini in the "
                     "game folder."));
  // Our own help option rather than addHelpOption(): that one also offers --help-all with the
  // toolkit's options, and the program takes none of those on its command line.
  const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Shows this help and exits."));
  const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")},
                                   QStringLiteral("Shows the version and exits."));
  parser.addOption(help);
  parser.addOption(version);
  parser.addPositionalArgument(
      QStringLiteral("GAME_FOLDER"),
      QStringLiteral("The game's installation folder, which holds magic.dat, skills.dat and "
                     "zorvia.ini. Without it, the current folder. A name that begins with a "
                     "dash goes after --, as in: zorvia-utilities -- -old-install"),
      QStringLiteral("[GAME_FOLDER]"));

  // A word after a single dash is one option, as in the toolkit's "-platform": it is then refused
  // by its whole name rather than letter by letter.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  // parse() only reports, where process() would print and exit by itself. A failure without
  // unknown names is another kind of mistake, such as a value given to an option that takes none
  // ("--help=1"), and uses the parser's own wording. Of several unknown options the first is
  // named.
  if (!parser.parse(arguments)) {
    const QStringList unknown = parser.unknownOptionNames();
    return UsageError(
        unknown.isEmpty()
            ? parser.errorText()
            : QStringLiteral("unknown option '%1'").arg(AsWritten(arguments, unknown.front())));
  }
  CommandLine command;
  // Help comes before version, and both before the folder checks, so "--help a b" shows the help
  // instead of refusing the second folder. An unknown option has already been refused above, even
  // beside --help.
  if (parser.isSet(help)) {
    command.action = CommandLine::Action::Help;
    // The usage line names the program as installed, wherever it was started from.
    QString text = parser.helpText();
    const qsizetype usageEnd = text.indexOf(QLatin1String(" [options]"));
    // 7 is the length of "Usage: ". In "Usage: ./zu [options]" usageEnd is 11, so the 4 characters
    // of "./zu" are replaced. A usage line of another shape is left alone.
    if (text.startsWith(QLatin1String("Usage: ")) && usageEnd > 0) {
      text.replace(7, usageEnd - 7, QString::fromLatin1(kCommandName));
    }
    text += QString::fromLatin1(kHelpEnd);
    command.text = text.toStdString();
    return command;
  }
  if (parser.isSet(version)) {
    command.action = CommandLine::Action::Version;
    command.text = VersionText();
    return command;
  }
  const QStringList folders = parser.positionalArguments();
  if (folders.size() > 1) {
    return UsageError(QStringLiteral("too many arguments: only one game folder can be given"));
  }
  if (folders.size() == 1) {
    return GameFolder(folders.front());
  }
  // No folder was given: gameDirectory stays as CommandLine initialises it.
  return command;
}

// Keeps the program's name as the first element, which ParseCommandLine and AsWritten both count
// on, and decodes each argument from the system's local encoding.
QStringList ArgumentsOf(int argc, char* argv[]) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) {
    arguments.append(QString::fromLocal8Bit(argv[i]));
  }
  return arguments;
}

// Only a usage error goes to `err` and gives a failing status; the text of any other action goes
// to `out` with status 0.
int AnswerCommandLine(const CommandLine& command, std::ostream& out, std::ostream& err) {
  if (command.action == CommandLine::Action::UsageError) {
    err << command.text << std::flush;
    return kUsageErrorStatus;
  }
  out << command.text << std::flush;
  return 0;
}

std::optional<std::string> MissingDisplay(const char* platform, const char* x11Display,
                                          const char* waylandDisplay) {
#if defined(__unix__) && !defined(__APPLE__)
  const auto isSet = [](const char* value) { return value != nullptr && *value != '\0'; };
  // An empty variable counts as unset. A platform alone is enough to go on, since one such as
  // "offscreen" needs no display; whether a named display answers is not tested here.
  if (!isSet(platform) && !isSet(x11Display) && !isSet(waylandDisplay)) {
    return std::string(kCommandName) +
           ": no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set); "
           "start it from a desktop session\n";
  }
#else
  (void)platform;
  (void)x11Display;
  (void)waylandDisplay;
#endif
  return std::nullopt;
}

// With DISPLAY ":0" alone the bracket reads: DISPLAY ":0" cannot be reached. With neither display
// set and the platform "xcb" it reads: no display for QT_QPA_PLATFORM "xcb" could be opened.
std::string UnreachableDisplay(const char* platform, const char* x11Display,
                               const char* waylandDisplay) {
  const auto isSet = [](const char* value) { return value != nullptr && *value != '\0'; };
  std::vector<std::string> named;
  if (isSet(x11Display)) {
    named.push_back(std::string("DISPLAY \"") + x11Display + '"');
  }
  if (isSet(waylandDisplay)) {
    named.push_back(std::string("WAYLAND_DISPLAY \"") + waylandDisplay + '"');
  }
  std::string which;
  if (named.empty()) {
    which = isSet(platform) ? std::string("no display for QT_QPA_PLATFORM \"") + platform + '"'
                            : std::string("no display");
  } else {
    // `named` holds at most two entries, so front() and back() cover them all.
    which = named.front() + (named.size() > 1 ? " and " + named.back() : std::string());
  }
  return std::string(kCommandName) + ": no display to open the window on (" + which +
         (named.empty() ? " could be opened" : " cannot be reached") +
         "); start it from a desktop session\n";
}

namespace {

// A message as the toolkit gave it; the context's texts are the toolkit's static strings.
struct HeldMessage {
  // QMessageLogContext cannot be copied, so its fields are kept one by one and a new context is
  // built from them for the replay.
  QtMsgType type;
  const char* file;
  int line;
  const char* function;
  const char* category;
  QString text;
};

// The handler that was installed before the guard; Qt returns its default handler when none had
// been set, so it can be called without a null test once a guard exists.
QtMessageHandler gPassedOn = nullptr;

std::vector<HeldMessage>& Held() {
  static std::vector<HeldMessage> held;
  return held;
}

void HoldOrEnd(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  // While the guard is in place, a fatal message is taken to mean that no display could be opened,
  // and its own text is not shown.
  if (type == QtFatalMsg) {
    const std::string line = UnreachableDisplay(
        std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
    std::cerr << line << std::flush;
    // Leaves before the handler returns, as Qt would then abort the process. _Exit runs no
    // destructors, so the guard does not replay the held messages and the line above is the only
    // one shown.
    std::_Exit(kCannotStartStatus);
  }
  Held().push_back({type, context.file, context.line, context.function, context.category, text});
}

}  // namespace

// One guard at a time: a second one would overwrite gPassedOn with HoldOrEnd and lose the earlier
// handler.
ToolkitStartGuard::ToolkitStartGuard() { gPassedOn = qInstallMessageHandler(HoldOrEnd); }

ToolkitStartGuard::~ToolkitStartGuard() {
  // The earlier handler goes back first, so a message raised during the replay reaches it instead
  // of being added to the list while the loop walks it.
  qInstallMessageHandler(gPassedOn);
  for (const HeldMessage& message : Held()) {
    const QMessageLogContext context(message.file, message.line, message.function,
                                     message.category);
    gPassedOn(message.type, context, message.text);
  }
  // Emptied so that a later guard does not repeat these messages.
  Held().clear();
}

}  // namespace zorvia
