#include "editor/form1_controller.hpp"

#include <ostream>
#include <utility>
#include <vector>

#include "editor/game_folders.hpp"
#include "platform/files.hpp"

namespace zorvia {

using form1::Command;

Status Form1Controller::Load(const std::string& gameDirectory) {
  EditorFields fields;  // the design-time values, which the first load replaces
  Result<Editor> started = Editor::Start(gameDirectory, fields);
  if (!started) {
    return started.error();
  }
  return Open(std::move(started.value()), fields);
}

Status Form1Controller::Open(Editor editor, const EditorFields& fields) {
  // Set first: a window lays out its hotkey lists by the editor's action names.
  editor_ = std::move(editor);
  if (Status failed = view_.Open(editor_->actions(), fields)) {
    editor_.reset();
    return failed;
  }
  view_.ShowFields(fields);
  ShowNotices();
  shown_ = false;
  return std::nullopt;
}

void Form1Controller::ShowNotices() {
  for (const Message& notice : editor_->TakeNotices()) {
    view_.ShowMessage(notice);
  }
}

bool Form1Controller::Start(const std::optional<std::string>& gameDirectory,
                            const GameSearchEnvironment& places, std::ostream& err) {
  if (gameDirectory) {
    // A folder given is not to be swapped for another.
    if (Status failed = Load(*gameDirectory)) {
      Report(StartFailureMessage(*failed, *gameDirectory), err);
      return false;
    }
    return true;
  }

  Result<std::string> current = os::CurrentDirectory();
  std::string folder = current ? current.value() : std::string();
  Error failed = current ? Error{} : current.error();
  std::optional<std::vector<GameFolder>> found;  // searched when first offered
  for (;;) {
    if (!folder.empty()) {
      EditorFields fields;
      Result<Editor> started = Editor::Start(folder, fields);
      if (started) {
        // Another folder would not mend a window that cannot be made.
        if (Status unopened = Open(std::move(started.value()), fields)) {
          Report(StartFailureMessage(*unopened, folder), err);
          return false;
        }
        return true;
      }
      failed = started.error();
      if (found) {
        std::erase_if(*found, [&folder](const GameFolder& game) { return game.path == folder; });
      }
    }
    if (!found) {
      found = FindGameFolders(places);
    }
    const Choice offer = StartFailureChoice(failed, folder, *found);
    err << offer.message.Text("\n") << '\n';
    for (std::size_t i = 0; i < offer.listed; ++i) {
      err << "Game folder found: " << (*found)[i].path << " (" << (*found)[i].caption << ")\n";
    }
    err << std::flush;
    // Cancelling the folder dialog comes back to the question; only its close button gives up.
    std::optional<std::string> chosen;
    while (!chosen) {
      const std::size_t pressed = view_.Choose(offer);
      if (pressed < offer.listed) {
        chosen = (*found)[pressed].path;  // a game folder found
      } else if (pressed == offer.listed) {
        chosen = view_.ChooseFolder(ChooseGameFolderTitle(), folder);
      } else {
        return false;
      }
    }
    folder = *std::move(chosen);
  }
}

void Form1Controller::Report(const Message& failure, std::ostream& err) {
  err << failure.Text("\n") << '\n' << std::flush;
  view_.ShowMessage(failure);
}

void Form1Controller::Save() {
  busy_ = true;
  EditorFields fields = view_.ReadFields();
  const EditorFields typed = fields;
  const std::optional<Message> failed =
      editor_->Save(fields, [this](const std::vector<Conflict>& conflicts) {
        return ConflictAnswerOf(view_.Choose(ConflictChoice(conflicts)));
      });
  if (failed) {
    view_.ShowMessage(*failed);
  } else if (fields != typed) {
    view_.ShowFields(fields);  // the values another program wrote, which the save kept
  }
  ShowNotices();
  busy_ = false;
}

void Form1Controller::Revert() {
  EditorFields fields = view_.ReadFields();
  editor_->Revert(fields);
  view_.ShowFields(fields);
  ShowNotices();
}

void Form1Controller::Activated() {
  if (!editor_ || busy_ || !std::exchange(shown_, true)) {
    return;
  }
  EditorFields fields = view_.ReadFields();
  if (editor_->TakeOutsideChanges(fields)) {
    view_.ShowFields(fields);
  }
}

void Form1Controller::Exit() { view_.Exit(); }

void Form1Controller::About() { view_.OpenAbout(); }

void Form1Controller::Help(const form1::HelpRow& help) {
  view_.ShowMessage(form1::HelpMessage(help));
}

void Form1Controller::PickColour(std::size_t index) {
  // The dialog gets the swatch's colour; a cancelled one leaves the swatch as it is.
  const SwatchColour current = view_.ReadFields().Command8.at(index);
  if (const std::optional<SwatchColour> chosen = view_.PickColour(current)) {
    view_.ShowSwatch(index, *chosen);
  }
}

namespace {

void RunHandler(Form1Handlers& handlers, Command command, const form1::ControlRow* row) {
  switch (command) {
    case Command::Save:
      handlers.Command3_Click();
      break;
    case Command::Revert:
      handlers.Command2_Click();
      break;
    case Command::Exit:
      handlers.MenuFileExit_Click();
      break;
    case Command::About:
      handlers.MenuAbout_Click();
      break;
    case Command::Help:
      handlers.Help_Click(*form1::FindHelp(row->name));
      break;
    case Command::PickColour:
      handlers.Command8_Click(*form1::SwatchIndexOf(*row));
      break;
    case Command::None:
      break;
  }
}

}  // namespace

void HandleClick(Form1Handlers& handlers, const form1::ControlRow& row) {
  RunHandler(handlers, form1::CommandOf(row), &row);
}

void HandleClick(Form1Handlers& handlers, const form1::MenuRow& row) {
  // A menu item runs no help box and no swatch: those commands belong to controls.
  if (row.command != Command::Help && row.command != Command::PickColour) {
    RunHandler(handlers, row.command, nullptr);
  }
}

}  // namespace zorvia
