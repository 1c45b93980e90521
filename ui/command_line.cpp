#include "ui/command_line.hpp"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <filesystem>
#include <ostream>
#include <system_error>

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
  if (!error && !std::filesystem::is_directory(status)) {
    error = std::make_error_code(std::errc::not_a_directory);
  }
  std::filesystem::path absolute;
  if (!error) {
    absolute = std::filesystem::absolute(folder, error);
  }
  if (error) {
    return UsageError(QStringLiteral("cannot use \"%1\" as the game folder: %2")
                          .arg(given, QString::fromStdString(error.message())));
  }
  CommandLine command;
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
                     "zorvia.ini. Without it, the current folder."),
      QStringLiteral("[GAME_FOLDER]"));

  if (!parser.parse(arguments)) {
    return UsageError(parser.errorText());
  }
  CommandLine command;
  if (parser.isSet(help)) {
    command.action = CommandLine::Action::Help;
    // The usage line names the program as installed, wherever it was started from.
    QString text = parser.helpText();
    const qsizetype usageEnd = text.indexOf(QLatin1String(" [options]"));
    if (text.startsWith(QLatin1String("Usage: ")) && usageEnd > 0) {
      text.replace(7, usageEnd - 7, QString::fromLatin1(kCommandName));
    }
    text += QStringLiteral(
        "\nExit status: 0 when the editor closes normally, 1 when it cannot start (a catalogue\n"
        "is missing or unreadable), 2 for a mistake on the command line.\n");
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
  return command;
}

QStringList ArgumentsOf(int argc, char* argv[]) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) {
    arguments.append(QString::fromLocal8Bit(argv[i]));
  }
  return arguments;
}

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

}  // namespace zorvia
