/*
 * Runs the editor's work on the settings file and words what the player is told about it. Start
 * finds the paths, reads the catalogues, builds the action list and loads the settings; Save,
 * Revert and TakeOutsideChanges then reuse that list and look for the settings file again before
 * they touch it. The remembered file content in stored_ links these calls, since merging compares
 * against it. Loads queue notices until TakeNotices collects them, while Save returns its failure
 * directly. The free functions build the boxes for conflicts and failed start-ups, and their
 * button order is what callers use to read the answer.
 */
#include "editor/editor.hpp"

#include <array>
#include <utility>

#include "catalogues/catalogue_files.hpp"
#include "core/program_info.hpp"
#include "platform/file_names.hpp"
#include "platform/files.hpp"
#include "settings/settings_passes.hpp"

namespace zorvia {
namespace {

// A message line ends with a full stop.
std::string Sentence(const std::string& text) {
  // Empty text stays empty, so no line consists of a lone full stop.
  return text.empty() || text.back() == '.' ? text : text + '.';
}

// The last part of a path: the paths are built here from the directory and a file name, joined
// by this system's separator.
std::string FileName(const std::string& path) {
  // A path without a separator is returned whole.
  const std::size_t separator = path.find_last_of(os::PathSeparator());
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

// What failed, the file, the folder and the system's reason, one line each.
Message FailureLines(const Error& error, const std::string& gameDirectory) {
  // The first line is there in any case; the others are left out when their text is empty, so no
  // label stands without a value.
  Message message{kProgramTitle, {Sentence(error.what)}};
  if (!error.path.empty()) {
    message.lines.push_back("File: " + FileName(error.path));
  }
  if (!gameDirectory.empty()) {
    message.lines.push_back("Folder: " + gameDirectory);
  }
  if (!error.reason.empty()) {
    message.lines.push_back("Reason: " + error.reason);
  }
  return message;
}

}  // namespace

// The steps depend on one another: the paths lead to the catalogues, the catalogues make the
// action list, and the load needs that list. Since `fields` is first handed over at the load, an
// earlier return cannot have changed it. When both catalogues are bad, the magic file's error is
// the one reported.
Result<Editor> Editor::Start(const std::string& gameDirectory, EditorFields& fields) {
  Editor editor;
  editor.directory_ = gameDirectory;
  Result<GamePaths> paths = FindGamePaths(gameDirectory);
  if (!paths) {
    return paths.error();
  }
  editor.paths_ = std::move(paths.value());
  Result<MagicRecords> magic = ReadMagicFile(editor.paths_.MagicPath);
  if (!magic) {
    return magic.error();
  }
  Result<SkillRecords> skills = ReadSkillsFile(editor.paths_.SkillsPath);
  if (!skills) {
    return skills.error();
  }
  editor.actions_ = BuildActionList(magic.value(), skills.value());
  editor.stored_ = LoadSettingsRemembered(fields, editor.actions_, editor.paths_.IniPath);
  editor.NoteLoad();
  return editor;
}

// Replaces IniPath on success and leaves the earlier path in place on failure, which is what lets
// Revert and TakeOutsideChanges carry on after an error. An empty Status means success.
Status Editor::FindSettingsFile() {
  Result<std::string> ini = os::GameFilePath(directory_, kIniFileName);
  if (!ini) {
    return ini.error();
  }
  paths_.IniPath = std::move(ini.value());
  return std::nullopt;
}

// Call this after stored_ has been filled by a load and while IniPath still names the file that
// was read, because the notice quotes both.
void Editor::NoteLoad() {
  // The load reads a file it cannot read as empty; this says why, where Save would refuse.
  if (!stored_.unreadable.empty()) {
    notices_.push_back({kProgramTitle,
                        {"The settings file could not be read, so the window shows the default "
                         "values.",
                         "Settings file: " + paths_.IniPath, "Reason: " + stored_.unreadable,
                         "Nothing will be saved over it until it can be read."}});
  }
}

std::vector<Message> Editor::TakeNotices() {
  // Empties the queue while taking it, so a notice is handed out once. The file layer's notices
  // follow the editor's own.
  std::vector<Message> notices = std::exchange(notices_, {});
  for (std::string& notice : os::TakeFileNotices()) {
    notices.push_back({kProgramTitle, {std::move(notice)}});
  }
  return notices;
}

std::optional<Message> Editor::Save(EditorFields& fields, const ConflictQuestion& ask) {
  Status failed = FindSettingsFile();
  if (failed) {
    // The order matters: `what` is about to be overwritten with the general text, so it is first
    // moved in front of the reason. "A" with reason "B" ends up as the reason "A: B".
    failed->reason = failed->what + ": " + failed->reason;
    failed->what = std::string(kNothingSaved);
  } else {
    // stored_ is the common base of the merge, against which the player's changes and the other
    // program's are told apart.
    failed = SaveSettingsMerged(fields, actions_, paths_.IniPath, stored_, ask).failed;
  }
  if (!failed) {
    return std::nullopt;
  }
  Message message{kProgramTitle, {Sentence(failed->what)}};
  if (!failed->path.empty()) {
    // The whole path goes on one line here, unlike FailureLines, which shows file name and folder
    // apart.
    message.lines.push_back("Settings file: " + failed->path);
  }
  if (!failed->reason.empty()) {
    message.lines.push_back("Reason: " + failed->reason);
  }
  return message;
}

void Editor::Revert(EditorFields& fields) {
  // Where the name has become ambiguous, the file read last is read again.
  static_cast<void>(FindSettingsFile());
  // Replaces the remembered content together with the fields, so the next save merges against what
  // was just read.
  stored_ = LoadSettingsRemembered(fields, actions_, paths_.IniPath);
  NoteLoad();
}

bool Editor::TakeOutsideChanges(EditorFields& fields) {
  static_cast<void>(FindSettingsFile());
  // The qualifier is needed: inside this member the plain name would find the member itself, not
  // the free function. No notice is queued on this path.
  return zorvia::TakeOutsideChanges(fields, actions_, paths_.IniPath, stored_);
}

namespace {

// The buttons of the conflict question, in the order they stand, with their answers.
struct ConflictButton {
  const char* caption;
  ConflictAnswer answer;
};
// ConflictChoice and ConflictAnswerOf both read this table, so captions and answers stay in step
// when it changes. Cancel must stay last, because a view reports the last button for Esc and the
// close button.
constexpr std::array<ConflictButton, 3> kConflictButtons{{
    {"Keep Mine", ConflictAnswer::kKeepMine},
    {"Keep the File's", ConflictAnswer::kKeepFile},
    {"Cancel", ConflictAnswer::kCancel},
}};

}  // namespace

Choice ConflictChoice(const std::vector<Conflict>& conflicts) {
  // Shows an empty value as a word, so that a line reads "yours (empty), the file's 5" instead of
  // leaving a gap.
  const auto value = [](const std::string& text) { return text.empty() ? "(empty)" : text; };
  Choice choice{{kProgramTitle,
                 {"Another program changed these settings in zorvia.ini since it was loaded, "
                  "and you changed them too:"}},
                {}};
  for (const Conflict& conflict : conflicts) {
    choice.message.lines.push_back("    " + conflict.setting + ": yours " + value(conflict.yours) +
                                   ", the file's " + value(conflict.files));
  }
  choice.message.lines.emplace_back(
      "Keep Mine saves your values; Keep the File's keeps the file's and shows them; either way "
      "your other changes are saved. Cancel saves nothing.");
  for (const ConflictButton& button : kConflictButtons) {
    choice.buttons.emplace_back(button.caption);
  }
  return choice;
}

// An index past the table counts as Cancel, the answer that writes nothing: 0 is Keep Mine, while
// 2 and 3 both cancel.
ConflictAnswer ConflictAnswerOf(std::size_t button) {
  return button < kConflictButtons.size() ? kConflictButtons.at(button).answer
                                          : ConflictAnswer::kCancel;
}

Message StartFailureMessage(const Error& error, const std::string& gameDirectory) {
  Message message = FailureLines(error, gameDirectory);
  message.lines.push_back(std::string("Start ") + kProgramTitle +
                          " from the game's installation directory, the folder that holds "
                          "magic.dat and skills.dat.");
  return message;
}

Choice StartFailureChoice(const Error& error, const std::string& gameDirectory,
                          const std::vector<GameFolder>& found) {
  // The number of found folders tells the caller where the listed buttons end. With two folders, 0
  // and 1 open them, 2 is the folder dialog and 3 is Close.
  Choice choice{FailureLines(error, gameDirectory), {}, found.size()};
  for (const GameFolder& folder : found) {
    // The line break separates the button's caption from the path shown as its note.
    choice.buttons.push_back(folder.caption + "\n" + folder.shown);
  }
  // These two must follow the folders in this order: the controller takes the index just after the
  // listed buttons as the dialog and anything beyond it as giving up.
  choice.buttons.emplace_back("Choose Game Folder...");
  choice.buttons.emplace_back("Close");
  // The closing advice follows the buttons: without found folders it speaks of choosing one,
  // otherwise it points to those below, worded for one or several.
  if (found.empty()) {
    choice.message.lines.push_back(
        "Choose the game's installation directory, the folder that holds magic.dat and "
        "skills.dat, or close " +
        std::string(kProgramTitle) + ".");
  } else {
    choice.message.lines.push_back(
        std::string(found.size() == 1 ? "The game was found in the folder below: open it"
                                      : "The game was found in the folders below: open one") +
        ", choose another folder that holds magic.dat and skills.dat, or close " + kProgramTitle +
        ".");
  }
  return choice;
}

std::string ChooseGameFolderTitle() { return "Choose the Zorvia Game Folder"; }

}  // namespace zorvia
