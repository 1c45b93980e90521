#include "settings/profile_store.hpp"

#include <cstdio>
#include <vector>

#include "core/ansi_text.hpp"
#include "core/os_files.hpp"

// The INI reader and writer. Reads follow the rules of the Windows private-profile functions the
// game itself uses; a write changes the one entry's line (or adds a line) and keeps every other
// byte of the file, so the game's own settings, comments and layout survive any number of saves.

namespace zorvia {
namespace {

constexpr const char* kCouldNotSave = "Could not save the settings file";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && IsBlank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

// Section and key names are compared with ASCII case folding only: the game's names are all
// ASCII, and folding other ANSI letters would depend on the code page.
char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) {
      return false;
    }
  }
  return true;
}

// One line of the file, as offsets into its bytes.
struct Line {
  enum class Kind { kOther, kSection, kEntry };
  Kind kind = Kind::kOther;
  std::size_t begin = 0;       // first byte (after a byte-order mark on the first line)
  std::size_t contentEnd = 0;  // end of the text, before the CR LF or LF
  std::size_t end = 0;         // after the line break
  bool broken = false;         // ends with LF (false only for a last line without a line break)
  std::size_t equals = 0;      // the first "=" of an entry
  std::string_view name;       // a section's name or an entry's key, without blanks around it
};

Line ClassifyLine(std::string_view text, std::size_t begin, std::size_t contentEnd,
                  std::size_t end) {
  Line line;
  line.begin = begin;
  line.contentEnd = contentEnd;
  line.end = end;
  line.broken = end > begin && text[end - 1] == '\n';
  const std::string_view content = text.substr(begin, contentEnd - begin);
  const std::string_view trimmed = TrimBlanks(content);
  if (trimmed.empty() || trimmed.front() == ';') {
    return line;  // blank line or comment
  }
  if (trimmed.front() == '[') {
    // A header names its section up to the first "]"; anything after it is ignored. A "[" line
    // without "]" is neither a header nor an entry.
    const std::size_t close = trimmed.find(']');
    if (close != std::string_view::npos) {
      line.kind = Line::Kind::kSection;
      line.name = TrimBlanks(trimmed.substr(1, close - 1));
    }
    return line;
  }
  const std::size_t equals = content.find('=');
  if (equals == std::string_view::npos) {
    return line;  // a line without "=" holds no entry
  }
  line.kind = Line::Kind::kEntry;
  line.equals = begin + equals;
  line.name = TrimBlanks(content.substr(0, equals));
  return line;
}

// Splits the file into lines at LF; a CR right before the LF (or at the very end of the file)
// belongs to the line break.
std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  std::size_t pos = text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  while (pos < text.size()) {
    const std::size_t feed = text.find('\n', pos);
    const std::size_t end = feed == std::string_view::npos ? text.size() : feed + 1;
    std::size_t contentEnd = feed == std::string_view::npos ? text.size() : feed;
    if (contentEnd > pos && text[contentEnd - 1] == '\r') {
      --contentEnd;
    }
    lines.push_back(ClassifyLine(text, pos, contentEnd, end));
    pos = end;
  }
  return lines;
}

// Where a key of a section stands in the file. Only the first header of the section counts, and
// only the first entry of the key within it; entries before any header belong to no section.
struct Place {
  std::optional<std::size_t> header;  // line index of the section's header
  std::optional<std::size_t> entry;   // line index of the key's entry
  std::size_t lastOfSection = 0;      // the header or the section's last entry line
};

Place Find(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
  Place place;
  std::size_t i = 0;
  while (i < lines.size() &&
         !(lines[i].kind == Line::Kind::kSection && SameName(lines[i].name, section))) {
    ++i;
  }
  if (i == lines.size()) {
    return place;
  }
  place.header = i;
  place.lastOfSection = i;
  for (++i; i < lines.size() && lines[i].kind != Line::Kind::kSection; ++i) {
    if (lines[i].kind != Line::Kind::kEntry) {
      continue;
    }
    place.lastOfSection = i;
    if (!place.entry && SameName(lines[i].name, key)) {
      place.entry = i;
    }
  }
  return place;
}

// An entry's value as the game reads it: without blanks around it and without one matching pair
// of outer quotes.
std::string_view ValueOf(std::string_view text, const Line& line) {
  std::string_view value =
      TrimBlanks(text.substr(line.equals + 1, line.contentEnd - line.equals - 1));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return value;
}

// What the editor takes from a read of `capacity` characters: up to the first NUL, at most
// capacity - 1 characters.
std::string_view CutToCapacity(std::string_view ansi, std::size_t capacity) {
  ansi = ansi.substr(0, ansi.find('\0'));
  return ansi.substr(0, capacity == 0 ? 0 : capacity - 1);
}

// The default, cut like a value. One the code page cannot hold is cut by code points instead.
std::string CutDefault(std::string_view utf8, std::size_t capacity) {
  if (const auto ansi = Utf8ToAnsi(utf8)) {
    return AnsiToUtf8(CutToCapacity(*ansi, capacity));
  }
  utf8 = utf8.substr(0, utf8.find('\0'));
  std::size_t characters = 0;
  for (std::size_t pos = 0; pos < utf8.size(); ++pos) {
    const bool starts = (static_cast<unsigned char>(utf8[pos]) & 0xC0) != 0x80;
    if (starts && ++characters == capacity) {
      return std::string(utf8.substr(0, pos));
    }
  }
  return capacity == 0 ? std::string() : std::string(utf8);
}

// The line break the file uses: that of its first line, or CR LF for a file with none yet.
std::string_view LineBreakOf(std::string_view text) {
  const std::size_t feed = text.find('\n');
  if (feed != std::string_view::npos && (feed == 0 || text[feed - 1] != '\r')) {
    return "\n";
  }
  return "\r\n";
}

// The bytes that end an unbroken last line before a line is added after it.
std::string_view BreakAfter(std::string_view text, std::string_view lineBreak) {
  if (text.empty() || text.ends_with('\n') || text == kByteOrderMark) {
    return "";
  }
  return text.ends_with('\r') ? "\n" : lineBreak;
}

// The code point of the UTF-8 sequence `piece` (one lead byte and its continuation bytes), or
// nothing when it is not a valid sequence.
std::optional<char32_t> CodePointOf(std::string_view piece) {
  struct Form {
    unsigned char mask, lead;
    char32_t smallest;
  };
  static constexpr Form kForms[] = {
      {0x80, 0x00, 0}, {0xE0, 0xC0, 0x80}, {0xF0, 0xE0, 0x800}, {0xF8, 0xF0, 0x10000}};
  const auto lead = static_cast<unsigned char>(piece.front());
  const std::size_t length = piece.size();
  if (length > 4 || (lead & kForms[length - 1].mask) != kForms[length - 1].lead) {
    return std::nullopt;
  }
  char32_t code = lead & static_cast<unsigned char>(~kForms[length - 1].mask);
  for (const char c : piece.substr(1)) {
    code = (code << 6) | (static_cast<unsigned char>(c) & 0x3FU);
  }
  if (code < kForms[length - 1].smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return std::nullopt;
  }
  return code;
}

// Why `text` cannot stand in the file, or nothing. The checks every name and value share.
std::optional<std::string> WhyNotStorable(std::string_view text) {
  if (text.find_first_of("\r\n") != std::string_view::npos) {
    return "it contains a line break";
  }
  if (text.find('\0') != std::string_view::npos) {
    return "it contains a NUL character";
  }
  if (Utf8ToAnsi(text)) {
    return std::nullopt;
  }
  // Name the first character the code page lacks.
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t length = 1;
    while (pos + length < text.size() &&
           (static_cast<unsigned char>(text[pos + length]) & 0xC0) == 0x80) {
      ++length;
    }
    const std::string_view piece = text.substr(pos, length);
    if (!Utf8ToAnsi(piece)) {
      const auto code = CodePointOf(piece);
      if (!code) {
        break;
      }
      char number[16] = {};
      (void)std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(*code));
      return "it contains a character (" + std::string(piece) + ", " + number +
             ") that zorvia.ini cannot hold";
    }
    pos += length;
  }
  return "it is not valid UTF-8 text";
}

std::optional<std::string> WhyBadSection(std::string_view section) {
  if (auto why = WhyNotStorable(section)) {
    return why;
  }
  if (section.find(']') != std::string_view::npos) {
    return "it contains \"]\"";
  }
  return std::nullopt;
}

std::optional<std::string> WhyBadKey(std::string_view key) {
  if (auto why = WhyNotStorable(key)) {
    return why;
  }
  const std::string_view name = TrimBlanks(key);
  if (name.empty()) {
    return "it is empty";
  }
  if (name.find('=') != std::string_view::npos) {
    return "it contains \"=\"";
  }
  if (name.front() == '[' || name.front() == ';') {
    return "it starts with \"" + std::string(1, name.front()) + "\"";
  }
  return std::nullopt;
}

}  // namespace

std::string ProfileStore::ReadProfileString(std::string_view section, std::string_view key,
                                            std::string_view defaultValue, std::size_t capacity,
                                            const std::string& path) const {
  const auto ansiSection = Utf8ToAnsi(section);
  const auto ansiKey = Utf8ToAnsi(key);
  if (!ansiSection || !ansiKey) {
    return CutDefault(defaultValue, capacity);  // a name the file cannot hold is not in it
  }
  const os::ReadOutcome file = os::ReadWholeFile(path);
  if (!file.ok) {
    return CutDefault(defaultValue, capacity);
  }
  const std::vector<Line> lines = SplitLines(file.bytes);
  const Place place = Find(lines, TrimBlanks(*ansiSection), TrimBlanks(*ansiKey));
  if (!place.entry) {
    return CutDefault(defaultValue, capacity);
  }
  return AnsiToUtf8(CutToCapacity(ValueOf(file.bytes, lines[*place.entry]), capacity));
}

Status ProfileStore::WriteProfileString(std::string_view section, std::string_view key,
                                        std::string_view value, const std::string& path) const {
  if (auto why = WhyBadSection(section)) {
    return Error{kCouldNotSave, path, "the section name [" + std::string(section) + "]: " + *why};
  }
  if (auto why = WhyBadKey(key)) {
    return Error{kCouldNotSave, path, "the key \"" + std::string(key) + "\": " + *why};
  }
  if (auto why = WhyUnwritable(value)) {
    return Error{
        kCouldNotSave, path,
        "the value of \"" + std::string(key) + "\" in [" + std::string(section) + "]: " + *why};
  }
  const std::string ansiSection = *Utf8ToAnsi(TrimBlanks(section));
  const std::string ansiKey = *Utf8ToAnsi(TrimBlanks(key));
  const std::string ansiValue = *Utf8ToAnsi(value);

  // An existing file that cannot be read is left alone: replacing it would lose the rest of it.
  const os::ReadOutcome file = os::ReadWholeFile(path);
  if (!file.ok && !file.notFound) {
    return Error{kCouldNotSave, path, "it could not be read: " + file.reason};
  }
  const std::string_view old = file.bytes;
  const std::vector<Line> lines = SplitLines(old);
  const Place place = Find(lines, ansiSection, ansiKey);
  const std::string_view lineBreak = LineBreakOf(old);

  std::string updated;
  updated.reserve(old.size() + ansiSection.size() + ansiKey.size() + ansiValue.size() + 8);
  if (place.entry) {
    // Keep the key as the file spells it and everything up to the "="; the value follows.
    const Line& line = lines[*place.entry];
    updated.append(old.substr(0, line.equals + 1));
    updated.append(ansiValue);
    updated.append(old.substr(line.contentEnd));
  } else if (place.header) {
    // After the section's last entry, so the new line stays above any comment that introduces
    // the next section.
    const Line& line = lines[place.lastOfSection];
    updated.append(old.substr(0, line.end));
    if (!line.broken) {
      updated.append(BreakAfter(old, lineBreak));
    }
    updated.append(ansiKey).append("=").append(ansiValue);
    if (line.broken) {
      updated.append(lineBreak);  // else the file's last line stays without a line break
    }
    updated.append(old.substr(line.end));
  } else {
    updated.append(old);
    updated.append(BreakAfter(old, lineBreak));
    updated.append("[").append(ansiSection).append("]").append(lineBreak);
    updated.append(ansiKey).append("=").append(ansiValue).append(lineBreak);
  }

  if (file.ok && updated == old) {
    return std::nullopt;  // the file already holds the value
  }
  if (auto failure = os::ReplaceFileContents(path, updated)) {
    failure->what = kCouldNotSave;
    failure->path = path;
    return failure;
  }
  return std::nullopt;
}

std::optional<std::string> WhyUnwritable(std::string_view value) { return WhyNotStorable(value); }

}  // namespace zorvia
