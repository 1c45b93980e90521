#pragma once

#include <QStringList>
#include <iosfwd>
#include <optional>
#include <string>

namespace zorvia {

// The program's name on the command line, in its messages and in the desktop's records.
inline constexpr const char* kCommandName = "zorvia-utilities";
// The desktop entry's and the metainfo's id, which the desktop matches to the running program.
inline constexpr const char* kDesktopFileName = "io.github.zorvia_utilities.ZorviaUtilities";

// Exit statuses beyond 0 for a run that went well: the editor could not start (no catalogues,
// no display), and a mistake on the command line.
inline constexpr int kCannotStartStatus = 1;
inline constexpr int kUsageErrorStatus = 2;

// What the command line asks for.
struct CommandLine {
  enum class Action { Run, Help, Version, UsageError };
  Action action = Action::Run;
  // The game folder the command line names, made absolute; nothing means the current directory.
  std::optional<std::string> gameDirectory;
  // The help or version text, or the usage error's message, ready to print.
  std::string text;
};

// Reads `arguments`, the program's name first as in argv. A named game folder must exist; that
// is the only look at the file system.
[[nodiscard]] CommandLine ParseCommandLine(const QStringList& arguments);

// The arguments of main() as text.
[[nodiscard]] QStringList ArgumentsOf(int argc, char* argv[]);

// Prints what a command line other than a run asks for, help and version on `out` and a usage
// error on `err`, and gives the exit status: 0, or kUsageErrorStatus for a usage error.
int AnswerCommandLine(const CommandLine& command, std::ostream& out, std::ostream& err);

// Why no window can be opened, ready to print, or nothing. On X11 and Wayland systems the toolkit
// ends the program with an abort when it finds no display, so a run with no platform chosen
// (`platform`, QT_QPA_PLATFORM) and neither display named (`x11Display`, `waylandDisplay`) is
// told so plainly first. Null means the variable is unset.
[[nodiscard]] std::optional<std::string> MissingDisplay(const char* platform,
                                                        const char* x11Display,
                                                        const char* waylandDisplay);

// The same when a display is named but the toolkit cannot open it (an X server gone, a wrong
// DISPLAY): why, naming the variables that are set, ready to print.
[[nodiscard]] std::string UnreachableDisplay(const char* platform, const char* x11Display,
                                             const char* waylandDisplay);

// Holds back the toolkit's messages while it lives, around the making of the application object.
// When the toolkit then finds no display it can open, it would print several lines of its own and
// abort: instead the program prints UnreachableDisplay's line on standard error and ends with
// kCannotStartStatus, with nothing open yet to lose. Messages of a start that succeeds are passed
// on when it ends.
class ToolkitStartGuard {
 public:
  ToolkitStartGuard();
  ~ToolkitStartGuard();
  ToolkitStartGuard(const ToolkitStartGuard&) = delete;
  ToolkitStartGuard& operator=(const ToolkitStartGuard&) = delete;
  ToolkitStartGuard(ToolkitStartGuard&&) = delete;
  ToolkitStartGuard& operator=(ToolkitStartGuard&&) = delete;
};

}  // namespace zorvia
