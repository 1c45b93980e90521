/*
 * Checks the command line at three depths: what the parser makes of an argument list, which stream
 * its answer is written to, and how the built program behaves when run as a process. The cases are
 * tables whose texts may hold "{dir}", and the fixture turns that into the path of its scratch
 * folder before arguments are passed or messages compared. The exit statuses in the help and in
 * the manual page are read into maps of the same shape, so that the two can be checked against
 * each other. The version, the manual page's path and the program's path come in as macros.
 */
#include "ui/command_line.hpp"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <cctype>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "test_support.hpp"

namespace zorvia {
namespace {

using Action = CommandLine::Action;

const std::string kVersionLine =
    std::string("zorvia-utilities (Zorvia Utilities) ") + ZORVIA_TEST_VERSION + "\n";
const std::string kUsageLine = "Usage: zorvia-utilities [options] [GAME_FOLDER]\n";
// Starts with a line break because it is joined straight onto the error's own sentence, which has
// none.
const std::string kTryHelp = "\nTry 'zorvia-utilities --help' for more information.\n";

// "{dir}" in a case stands for a scratch folder holding the folders "game" and "-v" and the file
// "notes.txt".
class CommandLineTest : public ::testing::Test {
 protected:
  // dir_ is a member, so it is already constructed when this body creates entries inside it.
  CommandLineTest() {
    std::filesystem::create_directory(dir_.path() / "game");
    std::filesystem::create_directory(dir_.path() / "-v");
    testing::WriteBytes(dir_.File("notes.txt"), "not a folder");
  }

  // Replaces every "{dir}", so with a scratch folder /tmp/a the text "{dir}/game" becomes
  // "/tmp/a/game". Each search starts again from the front of the text, so the loop ends only if
  // the scratch path does not itself contain "{dir}".
  [[nodiscard]] std::string Expand(std::string text) const {
    for (std::size_t at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}")) {
      text.replace(at, 5, dir_.path().string());
    }
    return text;
  }

  // The list is laid out like argv, with the program first. Its path is one that no expected
  // message contains: messages must begin with the plain "zorvia-utilities:" wherever the program
  // was started from. Callers that hand the list to QProcess drop this first item.
  [[nodiscard]] QStringList Arguments(const std::vector<std::string>& arguments) const {
    QStringList list{QStringLiteral("/opt/elsewhere/zorvia-utilities")};
    for (const std::string& argument : arguments) {
      list.append(QString::fromStdString(Expand(argument)));
    }
    return list;
  }

  testing::ScratchDir dir_;
};

// One argument list and its expected outcome. The folder stays empty for every action but Run,
// which also checks that a refused or answered command line carries no folder.
struct ParseCase {
  std::vector<std::string> arguments;
  Action action;
  std::string folder;  // the game folder a run gets; empty: the current directory
  std::string text;    // a usage error's whole message, or the start of the help or version
};

TEST_F(CommandLineTest, ArgumentListsGiveTheirOutcome) {
  const std::vector<ParseCase> cases = {
      {{}, Action::Run, "", ""},
      {{"{dir}/game"}, Action::Run, "{dir}/game", ""},
      {{"{dir}/game/"}, Action::Run, "{dir}/game/", ""},
      // A folder named like an option, after the end of the options.
      {{"--", "{dir}/-v"}, Action::Run, "{dir}/-v", ""},
      {{"--help"}, Action::Help, "", kUsageLine},
      {{"-h", "{dir}/missing"}, Action::Help, "", kUsageLine},
      {{"--version"}, Action::Version, "", kVersionLine},
      {{"-v", "{dir}/game"}, Action::Version, "", kVersionLine},
      {{"--frobnicate"},
       Action::UsageError,
       "",
       "zorvia-utilities: unknown option '--frobnicate'" + kTryHelp},
      {{"--frobnicate=3"},
       Action::UsageError,
       "",
       "zorvia-utilities: unknown option '--frobnicate'" + kTryHelp},
      // Qt's own options are not taken, and are named whole: the toolkit gets no arguments.
      {{"-platform", "offscreen"},
       Action::UsageError,
       "",
       "zorvia-utilities: unknown option '-platform'" + kTryHelp},
      {{"{dir}/game", "-platform=offscreen"},
       Action::UsageError,
       "",
       "zorvia-utilities: unknown option '-platform'" + kTryHelp},
      {{"--help=yes"},
       Action::UsageError,
       "",
       "zorvia-utilities: Unexpected value after '--help'." + kTryHelp},
      {{"{dir}/game", "{dir}/game"},
       Action::UsageError,
       "",
       "zorvia-utilities: too many arguments: only one game folder can be given" + kTryHelp},
      {{"{dir}/missing"},
       Action::UsageError,
       "",
       "zorvia-utilities: cannot use \"{dir}/missing\" as the game folder: No such file or "
       "directory" +
           kTryHelp},
      {{"{dir}/notes.txt"},
       Action::UsageError,
       "",
       "zorvia-utilities: cannot use \"{dir}/notes.txt\" as the game folder: Not a directory" +
           kTryHelp},
      {{""},
       Action::UsageError,
       "",
       "zorvia-utilities: cannot use \"\" as the game folder: No such file or directory" +
           kTryHelp},
  };
  for (const ParseCase& c : cases) {
    const QStringList arguments = Arguments(c.arguments);
    SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
    const CommandLine command = ParseCommandLine(arguments);
    EXPECT_EQ(command.action, c.action);
    // An absent folder and an empty one compare alike here; both stand for "none given". The
    // folder is compared as text, so the trailing slash of "{dir}/game/" has to survive parsing.
    EXPECT_EQ(command.gameDirectory.value_or(""), Expand(c.folder));
    // Help and version texts are compared only over the expected length, so the option list after
    // the usage line can change freely. If the text is shorter than expected, substr returns what
    // there is and the comparison fails.
    if (c.action == Action::Help || c.action == Action::Version) {
      EXPECT_EQ(command.text.substr(0, c.text.size()), c.text);
    } else {
      // Covers Run as well, whose expected text is empty: a successful parse must leave no
      // message.
      EXPECT_EQ(command.text, Expand(c.text));
    }
  }
}

TEST_F(CommandLineTest, RelativeFolderIsMadeAbsolute) {
  const CommandLine command = ParseCommandLine({QStringLiteral("zorvia-utilities"), "."});
  ASSERT_EQ(command.action, Action::Run);
  // The "." is joined on and not resolved: from /home/a the expected folder is "/home/a/.", not
  // "/home/a".
  EXPECT_EQ(command.gameDirectory.value_or(""), (std::filesystem::current_path() / ".").string());
}

// Each exit status with its text, from the help's "Exit status:" list ("  1  the editor ...",
// continued on indented lines).
std::map<int, std::string> HelpStatuses(const std::string& help) {
  std::map<int, std::string> statuses;
  // If the heading is absent, find gives npos and substr throws, which fails the test. The heading
  // itself is read as the first line and fits neither branch below.
  std::istringstream lines(help.substr(help.find("Exit status:\n")));
  std::string line;
  int status = -1;
  while (std::getline(lines, line)) {
    // In "  1  the editor" the digit is at index 2 and the text starts at index 5, so statuses are
    // single digits. A length above 4 keeps both the index and substr(5) in range.
    if (line.size() > 4 && line.starts_with("  ") && std::isdigit(line[2]) != 0) {
      status = line[2] - '0';
      statuses[status] = line.substr(5);
    } else if (status >= 0 && line.starts_with("     ")) {
      // Wrapped lines are joined with one space, so a phrase such as "unknown option" is still
      // found when it is split across two lines.
      statuses[status] += " " + line.substr(5);
    }
  }
  return statuses;
}

// The same from the manual page's EXIT STATUS section (".TP", ".B 1", then the text; font
// requests give their words).
std::map<int, std::string> ManualStatuses(const std::string& page) {
  std::map<int, std::string> statuses;
  std::istringstream lines(page.substr(page.find(".SH EXIT STATUS")));
  std::string line;
  // Skips the section's own heading, which would otherwise end the loop below at once, as it too
  // starts with ".SH".
  std::getline(lines, line);
  int status = -1;
  bool next = false;
  while (std::getline(lines, line) && !line.starts_with(".SH")) {
    if (line == ".TP") {
      // Tells a status number from bold text: the ".B 1" after ".TP" opens status 1, while a later
      // ".B --help" only adds "--help" to its text.
      next = true;
    } else if (next && line.starts_with(".B ")) {
      status = std::stoi(line.substr(3));
      // Creates the entry even if no text follows, so the number still counts in the comparison.
      statuses[status];
      next = false;
    } else if (status >= 0) {
      const std::size_t space = line.find(' ');
      const bool request = line.starts_with('.');
      // A request without words, such as ".PP", adds nothing.
      if (!request || space != std::string::npos) {
        statuses[status] += " " + (request ? line.substr(space + 1) : line);
      }
    }
  }
  return statuses;
}

TEST_F(CommandLineTest, HelpNamesTheOptionsAndTheManualPagesExitStatuses) {
  const std::string help = ParseCommandLine(Arguments({"--help"})).text;
  for (const char* part :
       {"-h, --help", "-v, --version", "GAME_FOLDER", "-platform", "dash goes after --"}) {
    EXPECT_NE(help.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(help.find("--help-all"), std::string::npos);

  const std::map<int, std::string> fromHelp = HelpStatuses(help);
  const std::map<int, std::string> fromManual =
      ManualStatuses(testing::ReadBytes(ZORVIA_MANUAL_PAGE));
  const auto numbers = [](const std::map<int, std::string>& statuses) {
    std::vector<int> list;
    for (const auto& entry : statuses) {
      list.push_back(entry.first);
    }
    return list;
  };
  // A map is walked in ascending order of its keys, so this also requires the two constants to be
  // in ascending order after 0.
  EXPECT_EQ(numbers(fromHelp), (std::vector<int>{0, kCannotStartStatus, kUsageErrorStatus}));
  EXPECT_EQ(numbers(fromManual), numbers(fromHelp));
  // What each status covers, said in both.
  const std::vector<std::pair<int, std::string>> covers = {
      {0, "closed"},
      {0, "help"},
      {0, "version"},
      {kCannotStartStatus, "catalogue"},
      {kCannotStartStatus, "no display"},
      {kUsageErrorStatus, "unknown option"},
      {kUsageErrorStatus, "more than one folder"},
      {kUsageErrorStatus, "not a folder"},
  };
  // The two texts may be worded differently, so only these key phrases are required in both. The
  // search is case-sensitive.
  for (const auto& [status, words] : covers) {
    for (const auto* statuses : {&fromHelp, &fromManual}) {
      const auto found = statuses->find(status);
      // Must stop the test here, since the next check dereferences the iterator.
      ASSERT_NE(found, statuses->end()) << status;
      EXPECT_NE(found->second.find(words), std::string::npos)
          << status << " " << words << " in: " << found->second;
    }
  }
}

TEST_F(CommandLineTest, AnswersGoToTheirStreams) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    bool onError;
  };
  for (const Case& c : std::vector<Case>{{{"--version"}, 0, false},
                                         {{"--help"}, 0, false},
                                         {{"--nope"}, kUsageErrorStatus, true}}) {
    const CommandLine command = ParseCommandLine(Arguments(c.arguments));
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(AnswerCommandLine(command, out, err), c.status);
    // The whole text goes to one stream with nothing added, and the other stream stays empty.
    EXPECT_EQ((c.onError ? err : out).str(), command.text);
    EXPECT_EQ((c.onError ? out : err).str(), "");
  }
}

// The built program itself, with no display: an attempt to open a window would abort it.
TEST_F(CommandLineTest, ProgramExitsWithItsStatusAndNoWindow) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string out;  // the start of standard output
    std::string err;  // the start of standard error
  };
  const std::vector<Case> cases = {
      {{"--version"}, 0, kVersionLine, ""},
      {{"--help"}, 0, kUsageLine, ""},
      {{"--frobnicate"}, kUsageErrorStatus, "", "zorvia-utilities: unknown option '--frobnicate'"},
      {{"-platform", "offscreen"},
       kUsageErrorStatus,
       "",
       "zorvia-utilities: unknown option '-platform'"},
      {{"{dir}/game", "{dir}/game"}, kUsageErrorStatus, "", "zorvia-utilities: too many"},
      {{"{dir}/missing"}, kUsageErrorStatus, "", "zorvia-utilities: cannot use \"{dir}/missing\""},
      {{"{dir}/notes.txt"}, kUsageErrorStatus, "", "zorvia-utilities: cannot use"},
  };

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("DISPLAY"));
  environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  for (const Case& c : cases) {
    QStringList arguments = Arguments(c.arguments);
    // QProcess takes the program separately from its arguments.
    arguments.removeFirst();
    SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(ZORVIA_PROGRAM), arguments);
    // Allows 30 seconds. The exit status and output mean nothing until the program has finished,
    // so a timeout or failed start ends the test.
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), c.status);
    const std::string out = program.readAllStandardOutput().toStdString();
    const std::string err = program.readAllStandardError().toStdString();
    EXPECT_EQ(out.substr(0, c.out.size()), Expand(c.out));
    // The length is taken after expansion, because the real path and the placeholder differ in
    // length.
    EXPECT_EQ(err.substr(0, Expand(c.err).size()), Expand(c.err));
    // An empty expected start matches any output, so this is what catches text on a stream that
    // should be silent.
    EXPECT_EQ(out.empty(), c.out.empty());
    EXPECT_EQ(err.empty(), c.err.empty());
  }
  // With no platform chosen either, the toolkit would abort: the program says why instead.
  QProcessEnvironment bare = environment;
  // The copy already lacks DISPLAY and WAYLAND_DISPLAY, so nothing is left that names a display.
  bare.remove(QStringLiteral("QT_QPA_PLATFORM"));
  QProcess program;
  program.setProcessEnvironment(bare);
  program.start(QStringLiteral(ZORVIA_PROGRAM), Arguments({"{dir}/game"}).mid(1));
  ASSERT_TRUE(program.waitForFinished(30000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), kCannotStartStatus);
  // Compared whole, so a single extra line from the toolkit would fail it.
  EXPECT_EQ(program.readAllStandardError().toStdString(),
            "zorvia-utilities: no display to open the window on (neither DISPLAY nor "
            "WAYLAND_DISPLAY is set); start it from a desktop session\n");

  // A display named but out of reach: the toolkit would print its own lines and abort; the
  // program says so in one line of its own and ends with its status.
  const std::pair<QProcessEnvironment, std::string> unreachable[] = {
      {[&] {
         // Built on the bare environment so that DISPLAY alone decides the message. The second
         // entry is the reverse: a platform is chosen but no display is set, and the message names
         // the platform.
         QProcessEnvironment gone = bare;
         gone.insert(QStringLiteral("DISPLAY"), QStringLiteral(":9876"));
         return gone;
       }(),
       "zorvia-utilities: no display to open the window on (DISPLAY \":9876\" cannot be "
       "reached); start it from a desktop session\n"},
      {environment,
       "zorvia-utilities: no display to open the window on (no display for QT_QPA_PLATFORM "
       "\"xcb\" could be opened); start it from a desktop session\n"},
  };
  for (const auto& [variables, message] : unreachable) {
    QProcess run;
    run.setProcessEnvironment(variables);
    run.start(QStringLiteral(ZORVIA_PROGRAM), Arguments({"{dir}/game"}).mid(1));
    ASSERT_TRUE(run.waitForFinished(30000));
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), kCannotStartStatus);
    EXPECT_EQ(run.readAllStandardError().toStdString(), message);
  }
}

}  // namespace
}  // namespace zorvia
