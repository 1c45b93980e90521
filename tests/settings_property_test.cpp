// A load and a save over many generated settings files: the one-parse load reads what 57 single
// reads would, and the one-replace save writes byte for byte what 57 single writes would.

#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <filesystem>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_encoding.hpp"
#include "settings/field_values.hpp"
#include "settings/ini_document.hpp"
#include "settings/ini_file.hpp"
#include "settings/ini_scan.hpp"
#include "settings/profile_store.hpp"
#include "settings/settings_passes.hpp"
#include "settings/settings_schema.hpp"
#include "settings_session.hpp"
#include "test_support.hpp"

namespace zorvia {
namespace {

// A save of every row, as the first save of a file writes it.
const std::bitset<kSchemaRowCount> kEveryRow = std::bitset<kSchemaRowCount>().set();

using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

// Seeded, and drawn without the standard distributions so that every platform makes the same
// files.
class Dice {
 public:
  explicit Dice(std::uint32_t seed) : engine_(seed) {}
  std::size_t Below(std::size_t n) { return static_cast<std::size_t>(engine_() % n); }
  bool OneIn(std::size_t n) { return Below(n) == 0; }
  template <typename T, std::size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[Below(N)];
  }

 private:
  std::mt19937 engine_;
};

const char* const kBlanks[] = {"", "", "", " ", "\t", "\v", "  "};
const char* const kBreaks[] = {"\r\n", "\r\n", "\n", "\n", "\r"};
const char* const kValues[] = {"1",    " 7 ",       "\"5\"",   "'x'",  "\"\"5\"\"", "",
                               "1025", "\v3\v",     "strange", "&H10", "a=b",       "300",
                               "0",    " \" 4 \" ", "'y\"",    "12.5", "\"",        "caf\xE9"};

std::string RandomCase(std::string_view name, Dice& dice) {
  std::string out(name);
  for (char& c : out) {
    if (dice.OneIn(3) && c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (dice.OneIn(3) && c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return out;
}

// A file in the game's shape with every kind of line the reader tells apart: headers of known and
// foreign sections (with duplicates, odd case, blanks, comments after "]", no "]"), entries of
// known and foreign keys (duplicates, commented out, before any header), values with blanks and
// quotes, blank and junk lines, every line ending, a missing last line break and a byte-order
// mark; now and then as UTF-16LE.
std::string RandomFile(Dice& dice) {
  const auto schema = SettingsSchema();
  const char* const foreign[] = {"Network", "display2", "Active Skill", "hotkey"};
  std::string text = dice.OneIn(8) ? "\xEF\xBB\xBF" : "";
  const std::size_t lines = dice.Below(60);
  for (std::size_t i = 0; i < lines; ++i) {
    const std::size_t kind = dice.Below(10);
    const SchemaRow& row = schema[dice.Below(schema.size())];
    text += dice.Pick(kBlanks);
    if (kind < 2) {
      const std::string name = dice.OneIn(4) ? dice.Pick(foreign) : std::string(row.section);
      text += "[" + std::string(dice.Pick(kBlanks)) + RandomCase(name, dice) + dice.Pick(kBlanks);
      text += dice.OneIn(10) ? "" : "]";
      text += dice.OneIn(5) ? " ; note" : "";
    } else if (kind < 8) {
      const std::string_view key = dice.OneIn(2) ? row.keyRead : row.keyWritten;
      text += dice.OneIn(10) ? ";" : "";
      text += dice.OneIn(6) ? std::string("other") : RandomCase(key, dice);
      text += std::string(dice.Pick(kBlanks)) + "=" + dice.Pick(kValues);
    } else if (kind == 8) {
      text += dice.OneIn(2) ? "; a comment" : "no equals here";
    }
    text += (i + 1 == lines && dice.OneIn(3)) ? "" : dice.Pick(kBreaks);
  }
  if (dice.OneIn(10)) {
    std::string wide = "\xFF\xFE";
    for (const char c : text) {
      wide += c;
      wide += '\0';
    }
    return wide;
  }
  return text;
}

// The passes' reads and writes, each made as a single call the way the game's own functions are
// called: reads on the file, writes on a copy of its bytes in memory, each re-reading the bytes
// the previous one left and finding its one key (as WriteProfileString does, without the disk).
class SingleCalls {
 public:
  explicit SingleCalls(std::string path) : path_(std::move(path)) {}
  std::string Read(std::string_view section, std::string_view key, std::string_view defaultValue,
                   std::size_t capacity) const {
    return ProfileStore().ReadProfileString(section, key, defaultValue, capacity, path_);
  }
  std::optional<std::string> WhyUnwritable(std::string_view value) const {
    return IniDocument(bytes_, {}).WhyUnwritable(value);
  }
  std::optional<std::string> Write(std::string_view section, std::string_view key,
                                   std::string_view value) {
    const IniKey wanted[] = {{section, key}};
    IniDocument document(bytes_, wanted);
    if (auto why = document.Write(section, key, value)) {
      return why;
    }
    if (document.Changed()) {
      bytes_ = document.Render();
    }
    return std::nullopt;
  }

  std::string bytes_;

 private:
  std::string path_;
};

// An action list like the game's: (none), 60 spells, 35 skills.
ActionList Actions() {
  ActionList actions;
  actions[0] = {"(none)", 0};
  for (int i = 1; i < 96; ++i) {
    const int id = i <= 60 ? i : 1025 + (i - 61);
    actions[static_cast<std::size_t>(i)] = {"Action " + std::to_string(id),
                                            static_cast<std::int16_t>(id)};
  }
  return actions;
}

void Edit(EditorFields& fields, Dice& dice) {
  for (const SchemaRow& row : SettingsSchema()) {
    if (!dice.OneIn(3)) {
      continue;  // most settings as loaded
    }
    switch (row.kind) {
      case FieldKind::kText:
        fields.*row.text = AnsiToUtf8(dice.Pick(kValues));
        break;
      case FieldKind::kCheck:
        fields.*row.check = static_cast<int>(dice.Below(2));
        break;
      case FieldKind::kHotkey:
        (fields.*row.hotkey).selection = static_cast<int>(dice.Below(96));
        break;
      case FieldKind::kColour:
        fields.Command8.at(static_cast<std::size_t>(row.swatch)) =
            static_cast<SwatchColour>(dice.Below(0x1000000));
        break;
    }
  }
}

constexpr int kFiles = 400;

TEST(SettingsPropertyTest, OneParseLoadReadsWhatSingleReadsRead) {
  ScratchDir dir;
  const std::string ini = dir.File("zorvia.ini");
  const ActionList actions = Actions();
  const auto schema = SettingsSchema();
  std::vector<IniKey> keys;
  for (const SchemaRow& row : schema) {
    keys.push_back({row.section, row.keyRead});
  }
  Dice dice(20240611);
  for (int n = 0; n < kFiles; ++n) {
    const std::string file = RandomFile(dice);
    SCOPED_TRACE("file " + std::to_string(n) + ": " + ::testing::PrintToString(file));
    WriteBytes(ini, file);

    const IniDocument document(file, keys);
    for (const SchemaRow& row : schema) {
      ASSERT_EQ(document.Read(row.section, row.keyRead, row.defaultValue, row.capacity),
                ProfileStore().ReadProfileString(row.section, row.keyRead, row.defaultValue,
                                                 row.capacity, ini))
          << row.section << "/" << row.keyRead;
    }
    EditorFields once;
    EditorFields single;
    testing::LoadFile(once, actions, ini);
    LoadSettings(single, actions, SingleCalls(ini));
    ASSERT_EQ(once, single);
  }
}

// A document read piece by piece, with the pieces ending anywhere (inside a header, between CR
// and LF, in a run of blanks), reads what one opened on the whole file reads.
TEST(SettingsPropertyTest, DocumentReadInPiecesReadsWhatAWholeOneReads) {
  std::vector<IniKey> names;
  for (const SchemaRow& row : SettingsSchema()) {
    names.push_back({row.section, row.keyRead});
  }
  const IniKeys keys(names);
  Dice dice(4242);
  for (int n = 0; n < kFiles; ++n) {
    std::string file = RandomFile(dice);
    if (dice.OneIn(3) && !file.starts_with("\xFF\xFE")) {
      // A "[" after text and blanks on its line opens no section, wherever a piece ends.
      file.insert(0, "x \t [Active Skill Layer]\r\nPickpocket=5\r\n");
    }
    if (dice.OneIn(10)) {
      file.insert(0, "\xEF\xBB\xBF");
    }
    SCOPED_TRACE("file " + std::to_string(n) + ": " + ::testing::PrintToString(file));
    const IniDocument whole(file, keys);
    IniDocument pieces(keys);
    for (std::size_t filled = 0; filled < file.size();) {
      const std::span<char> room = pieces.Room();
      const std::size_t got =
          std::min({file.size() - filled, room.size(), 1 + dice.Below(dice.OneIn(2) ? 3 : 40)});
      std::copy_n(file.data() + filled, got, room.data());
      filled += got;
      if (!pieces.Took(got)) {
        break;
      }
    }
    pieces.Finish();
    for (const SchemaRow& row : SettingsSchema()) {
      ASSERT_EQ(pieces.Read(row.section, row.keyRead, row.defaultValue, row.capacity),
                whole.Read(row.section, row.keyRead, row.defaultValue, row.capacity))
          << row.section << "/" << row.keyRead;
    }
    EXPECT_TRUE(
        pieces.Write(SettingsSchema()[0].section, SettingsSchema()[0].keyRead, "9").has_value());
  }
}

// Every form of the header search this processor runs finds, from every place, the header lines
// the plain byte-by-byte rule finds (with a name that may be wanted, or none yet), in texts of a
// few hundred bytes where "[" falls anywhere in and across the 128-byte blocks the vector forms
// test at once.
TEST(SettingsPropertyTest, EveryFormOfTheHeaderSearchFindsEveryHeaderLine) {
  const char* const bytes[] = {"[", "[", "x", "a", "\xC4", " ", "\t", "\n", "\r", "="};
  Dice dice(1357);
  for (int n = 0; n < 300; ++n) {
    std::string text;
    const std::size_t size = dice.Below(600);
    const bool sparse = dice.OneIn(2);  // mostly blocks without a "["
    while (text.size() < size) {
      text += sparse && !dice.OneIn(40) ? "a" : dice.Pick(bytes);
    }
    const std::size_t start = dice.OneIn(4) ? std::min<std::size_t>(3, text.size()) : 0;
    ini::NameStarts wanted;
    wanted.set('a', !dice.OneIn(3));
    wanted.set('x', dice.OneIn(2));
    wanted.set('[', dice.OneIn(2));
    wanted.set(0xC4, dice.OneIn(2));
    SCOPED_TRACE(::testing::PrintToString(text));
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\v'; };
    for (std::size_t pos = start; pos <= text.size(); pos += 1 + dice.Below(20)) {
      std::size_t expected = std::string_view::npos;
      for (std::size_t at = pos; at < text.size() && expected == std::string_view::npos; ++at) {
        std::size_t begin = at;
        while (begin > start && blank(text[begin - 1])) {
          --begin;
        }
        std::size_t name = at + 1;
        while (name < text.size() && blank(text[name])) {
          ++name;
        }
        if (text[at] == '[' &&
            (begin == start || text[begin - 1] == '\n' || text[begin - 1] == '\r') &&
            (name == text.size() || wanted.test(static_cast<unsigned char>(text[name])))) {
          expected = begin;
        }
      }
      for (const ini::BracketSearch& form : ini::BracketSearches()) {
        ASSERT_EQ(form.next(text, start, pos, wanted), expected) << form.name << " from " << pos;
      }
    }
  }
}

// The program's load of files larger than the pieces it reads, with what it wants at and across
// their edges, in lines longer than a piece and after a megabyte of text without a header, loads
// what one document opened on the whole file gives.
TEST(SettingsPropertyTest, LargeFileLoadsAsAWholeDocumentReadsIt) {
  constexpr std::size_t kPiece = std::size_t{256} * 1024;
  const std::string game =
      "[Active Skill Layer]\r\nPickpocket=12\r\nHealing=" + std::string(kPiece + 5, '7') +
      "\r\n[hotkeys]\r\nsos_f6=13\r\n";
  const auto filler = [](std::size_t size, std::string_view line) {
    std::string text;
    while (text.size() < size) {
      text += line;
    }
    text.resize(size - 2);
    return text + "\r\n";
  };
  const std::string cases[] = {
      filler(kPiece - 3, "[Macro]\r\nline = cast 3\r\n") + game,
      filler(kPiece - 1, "x\r\n") + "   \t" + game,
      filler(kPiece, "[Macro]\r\n") + game,
      filler(3 * kPiece + 17, "no header on this line\n") + game,
      filler(kPiece - 20, "[Active Skill Layerx]\r\n") + std::string(kPiece, ' ') + game,
      "\xEF\xBB\xBF" + filler(2 * kPiece, "[Macro]\r\n") + game + "[display]\r\nwidth=9\r\n",
  };
  ScratchDir dir;
  const std::string ini = dir.File("zorvia.ini");
  const ActionList actions = Actions();
  for (const std::string& file : cases) {
    SCOPED_TRACE(file.size());
    WriteBytes(ini, file);
    EditorFields streamed;
    testing::LoadFile(streamed, actions, ini);
    EditorFields whole;
    LoadSettings(whole, actions, IniDocument(file, SchemaKeys(false)));
    EXPECT_EQ(streamed, whole);
    EXPECT_EQ(streamed.Text1, "12");
  }
}

TEST(SettingsPropertyTest, OneReplaceSaveWritesWhatSingleWritesWrite) {
  ScratchDir dir;
  const std::string batch = dir.File("batch.ini");
  const std::string single = dir.File("single.ini");
  const ActionList actions = Actions();
  Dice dice(77);
  for (int n = 0; n < kFiles; ++n) {
    const std::string file = RandomFile(dice);
    SCOPED_TRACE("file " + std::to_string(n) + ": " + ::testing::PrintToString(file));
    SingleCalls calls(batch);
    if (dice.OneIn(20)) {
      std::filesystem::remove(batch);
    } else {
      WriteBytes(batch, file);
      calls.bytes_ = file;
    }
    EditorFields fields;
    testing::LoadFile(fields, actions, batch);
    Edit(fields, dice);

    // The save's pass over one document opened on the file, as the program's save runs it.
    Result<IniFileContent> content = ReadIniFileToChange(batch, kNothingSaved);
    ASSERT_TRUE(content);
    IniDocument document(std::move(content.value().bytes), SchemaKeys(true));
    const std::string before = calls.bytes_;
    const Status once = SaveRows(fields, actions, batch, document, kEveryRow);
    const Status each = SaveRows(fields, actions, batch, calls, kEveryRow);
    ASSERT_EQ(once.has_value(), each.has_value()) << (once ? once->Describe() : each->Describe());
    if (once) {
      ASSERT_EQ(calls.bytes_, before);  // a refused save writes nothing, one value at a time too
      continue;
    }
    ASSERT_EQ(document.Render(), calls.bytes_);
    ASSERT_FALSE(PutIniFileBack(batch, content.value().existed, document, kNothingSaved));

    // And the file reads back as the editor held it.
    EditorFields again;
    testing::LoadFile(again, actions, batch);
    for (const SchemaRow& row : SettingsSchema()) {
      if (row.kind == FieldKind::kText) {
        ASSERT_EQ(again.*row.text, fields.*row.text) << row.label;
      }
    }
  }
}

}  // namespace
}  // namespace zorvia
