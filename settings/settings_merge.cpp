#include "settings/settings_merge.hpp"

#include <algorithm>
#include <array>
#include <bitset>
#include <chrono>
#include <limits>
#include <optional>
#include <thread>
#include <utility>

#include "settings/field_values.hpp"
#include "settings/ini_document.hpp"
#include "settings/ini_encoding.hpp"
#include "settings/ini_file.hpp"
#include "settings/ini_scan.hpp"
#include "settings/settings_passes.hpp"

namespace zorvia {
namespace {

constexpr std::size_t kWhole = std::numeric_limits<std::size_t>::max();
// A file that another program keeps writing is read and merged again, a little later each time,
// so that a burst of its writes can pass. The save gives up only after this many readings and
// this long: on a busy machine one reading can take longer than the other program's pauses
// between writes, and a count alone would give up within a burst.
constexpr int kReadings = 10;
constexpr auto kPatience = std::chrono::seconds(5);
constexpr int kLongestPauseMs = 20;

std::string_view KeyOf(const SchemaRow& row, bool written) {
  return written ? row.keyWritten : row.keyRead;
}

// Row `i` of `stored` as `document` holds it now; with `asLoaded`, also the value the field
// receives, as a read cut to the row's capacity gives it, without reading the entry again.
void Remember(const IniDocument& document, bool written, std::size_t i, StoredSettings& stored,
              std::string* asLoaded = nullptr) {
  const SchemaRow& row = SettingsSchema()[i];
  bool exact = true;
  const std::string& value = stored.values.at(i) =
      document.Read(row.section, KeyOf(row, written), row.defaultValue, kWhole, &exact);
  // An ASCII value is cut by bytes in every encoding; any other as a read cuts it.
  bool cut = false;
  if (ini::IsAscii(value)) {
    cut = value.size() + 1 > std::max<std::size_t>(row.capacity, 1);
    if (asLoaded != nullptr) {
      asLoaded->assign(ini::CutBytes(value, row.capacity));
    }
  } else {
    std::string shown =
        document.Read(row.section, KeyOf(row, written), row.defaultValue, row.capacity);
    cut = shown.size() != value.size();
    if (asLoaded != nullptr) {
      *asLoaded = std::move(shown);
    }
  }
  stored.inexact.at(i) = cut || !exact;
}

// The value the field receives from an entry, as a load cuts it.
std::string AsLoaded(const IniDocument& document, bool written, const SchemaRow& row) {
  return document.Read(row.section, KeyOf(row, written), row.defaultValue, row.capacity);
}

bool Same(const Result<std::string>& a, const Result<std::string>& b) {
  return a && b && a.value() == b.value();
}

// Whether the player changed row `row` since `stored` was taken: what a save would write for it
// differs.
bool Edited(const SchemaRow& row, const EditorFields& fields, const StoredSettings& stored,
            const ActionList& actions, const std::string& iniPath) {
  return !Same(SavedValue(row, fields, actions, iniPath),
               SavedValue(row, stored.fields, actions, iniPath));
}

// Row `row` of `fields` as the window shows it: a tick box as ticked or not, a swatch's byte as
// its number.
std::string Shown(const SchemaRow& row, const EditorFields& fields) {
  switch (row.kind) {
    case FieldKind::kText:
      return fields.*row.text;
    case FieldKind::kCheck:
      return fields.*row.check == 1 ? "ticked" : "not ticked";
    case FieldKind::kHotkey:
      return (fields.*row.hotkey).text;
    case FieldKind::kColour:
      return std::to_string(
          (fields.Command8.at(static_cast<std::size_t>(row.swatch)) >> row.colourShift) & 0xFFU);
  }
  return {};
}

enum class Merge {
  kWrite,     // the player's value goes into the file
  kKeepFile,  // the file's value stays, and the window shows it
  kLeave,     // the entry stays byte for byte as it is
  kAsk,       // the player chooses, once for all such settings
};

// What a save does with one setting, by the merge table (docs/saving.md): whether the player
// changed it, whether the file changed it since it was read (and whether to the same), whether
// the editor holds its entry inexactly (longer than the field, or text it cannot hold as it
// stands), and the player's answer when one was asked for.
Merge MergeOf(bool edited, bool changedInFile, bool inexact, bool sameChange,
              std::optional<ConflictAnswer> answered) {
  if (!edited && changedInFile) {
    return Merge::kKeepFile;
  }
  if (edited && changedInFile && !sameChange) {
    if (!answered) {
      return Merge::kAsk;
    }
    return *answered == ConflictAnswer::kKeepMine ? Merge::kWrite : Merge::kKeepFile;
  }
  if (!edited && inexact) {
    return Merge::kLeave;
  }
  return Merge::kWrite;
}

}  // namespace

StoredSettings LoadSettingsRemembered(EditorFields& fields, const ActionList& actions,
                                      const std::string& iniPath) {
  StoredSettings stored;
  const IniDocument document =
      ReadIniDocument(iniPath, SchemaKeys(false), &stored.stamp, &stored.unreadable);
  // Each entry is read once, in the schema's order (the order the document's lookups favour);
  // the fields then take the values in the order of LoadSettings.
  std::array<std::string, kSchemaRowCount> loaded;
  for (std::size_t i = 0; i < kSchemaRowCount; ++i) {
    Remember(document, false, i, stored, &loaded.at(i));
  }
  const SchemaRow* const first = SettingsSchema().data();
  for (const SchemaRow* row : SettingsSchemaInLoadOrder()) {
    LoadValue(*row, std::move(loaded.at(static_cast<std::size_t>(row - first))), fields, actions);
  }
  stored.fields = fields;
  return stored;
}

MergedSave SaveSettingsMerged(EditorFields& fields, const ActionList& actions,
                              const std::string& iniPath, StoredSettings& stored,
                              const ConflictQuestion& ask) {
  const auto schema = SettingsSchema();
  std::bitset<kSchemaRowCount> asked;
  ConflictAnswer answer = ConflictAnswer::kKeepMine;
  int readings = 0;
  const auto giveUp = std::chrono::steady_clock::now() + kPatience;
  while (readings < kReadings || std::chrono::steady_clock::now() < giveUp) {
    std::optional<Result<os::SaveLock>> lock(os::SaveLock::Take(iniPath));
    if (!*lock) {
      return {Error{std::string(kNothingSaved), iniPath, lock->error().reason}};
    }
    const os::PinnedStamp pin(iniPath);
    Result<IniFileContent> file = ReadIniFileToChange(iniPath, kNothingSaved, pin);
    if (!file) {
      return {file.error()};
    }
    IniDocument document(std::move(file.value().bytes), SchemaKeys(true));

    EditorFields shown = fields;
    std::bitset<kSchemaRowCount> written;
    std::vector<Conflict> conflicts;
    std::bitset<kSchemaRowCount> conflicting;
    for (std::size_t i = 0; i < schema.size(); ++i) {
      const SchemaRow& row = schema[i];
      const bool edited = Edited(row, fields, stored, actions, iniPath);
      const bool changedInFile = document.Read(row.section, row.keyWritten, row.defaultValue,
                                               kWhole) != stored.values.at(i);
      // Where both changed it: the fields with the file's new value, to tell whether both made
      // the same change and to show it in the question.
      std::optional<EditorFields> theirs;
      if (edited && changedInFile) {
        theirs = stored.fields;
        LoadValue(row, AsLoaded(document, true, row), *theirs, actions);
      }
      const bool sameChange = theirs && Same(SavedValue(row, fields, actions, iniPath),
                                             SavedValue(row, *theirs, actions, iniPath));
      switch (MergeOf(edited, changedInFile, stored.inexact.at(i), sameChange,
                      asked[i] ? std::optional(answer) : std::nullopt)) {
        case Merge::kWrite:
          written[i] = true;
          break;
        case Merge::kKeepFile:
          LoadValue(row, AsLoaded(document, true, row), shown, actions);
          break;
        case Merge::kLeave:
          break;
        case Merge::kAsk:
          conflicting[i] = true;
          conflicts.push_back({std::string(row.label), Shown(row, fields), Shown(row, *theirs)});
          break;
      }
    }

    if (conflicting.any()) {
      // The question may wait for the player: another editor is not kept waiting meanwhile, and
      // the file is read again after the answer.
      lock.reset();
      answer = ask ? ask(conflicts) : ConflictAnswer::kCancel;
      if (answer == ConflictAnswer::kCancel) {
        return {std::nullopt, true};
      }
      asked |= conflicting;
      continue;
    }

    if (Status refused = SaveRows(fields, actions, iniPath, document, written)) {
      return {refused};
    }
    ++readings;
    if (Status failed = PutIniFileBack(iniPath, file.value().existed, document, kNothingSaved,
                                       &file.value().stamp)) {
      if (failed->reason == os::kChangedSinceRead) {
        lock.reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(readings, kLongestPauseMs)));
        continue;
      }
      return {failed};
    }

    fields = shown;
    stored.fields = std::move(shown);
    for (std::size_t i = 0; i < kSchemaRowCount; ++i) {
      Remember(document, true, i, stored);
    }
    const Result<os::FileStamp> saved = os::CurrentStamp(iniPath);
    stored.stamp = saved ? saved.value() : os::FileStamp{};
    return {};
  }
  return {Error{std::string(kNothingSaved), iniPath,
                "another program kept changing it while it was being saved; try again"}};
}

bool TakeOutsideChanges(EditorFields& fields, const ActionList& actions, const std::string& iniPath,
                        StoredSettings& stored) {
  const Result<os::FileStamp> now = os::CurrentStamp(iniPath);
  const os::FileStamp stamp = now ? now.value() : os::FileStamp{};
  if (stamp == stored.stamp) {
    return false;
  }
  const IniDocument document = ReadIniDocument(iniPath, SchemaKeys(false));
  const auto schema = SettingsSchema();
  bool changed = false;
  for (std::size_t i = 0; i < schema.size(); ++i) {
    const SchemaRow& row = schema[i];
    if (document.Read(row.section, row.keyRead, row.defaultValue, kWhole) == stored.values.at(i) ||
        Edited(row, fields, stored, actions, iniPath)) {
      continue;  // what the player typed stays, and the next save asks about it
    }
    const std::string value = AsLoaded(document, false, row);
    LoadValue(row, value, fields, actions);
    LoadValue(row, value, stored.fields, actions);
    Remember(document, false, i, stored);
    changed = true;
  }
  stored.stamp = stamp;
  return changed;
}

}  // namespace zorvia
