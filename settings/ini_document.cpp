#include "settings/ini_document.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "core/ansi_text.hpp"

// The INI rules, in one place: how lines, headers and entries are told apart, how a value is
// read and where a write puts its line. Reads match the Windows private-profile functions the game
// itself uses; writes keep every byte they do not change, so the game's own settings, comments and
// layout survive any number of saves.

namespace zorvia {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16Mark = "\xFF\xFE";

// Blanks around names and values: space, tab and vertical tab, as the game's reader trims them.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v'; }

bool IsBreak(char c) { return c == '\n' || c == '\r'; }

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
// ASCII, and folding other letters would depend on the code page.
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

// The first CR or LF at or after `pos`, or the end. Eight bytes at a time: this loop walks every
// line of the sections a load asks for, so it decides how fast a large file opens.
std::size_t FindBreak(std::string_view text, std::size_t pos) {
  const char* p = text.data() + pos;
  const char* const end = text.data() + text.size();
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101U;
    constexpr std::uint64_t kHighs = 0x8080808080808080U;
    while (end - p >= 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, p, sizeof word);
      const std::uint64_t lf = word ^ (kOnes * '\n');
      const std::uint64_t cr = word ^ (kOnes * '\r');
      // A byte becomes zero where it matched; the lowest flagged byte is exact.
      const std::uint64_t found = (((lf - kOnes) & ~lf) | ((cr - kOnes) & ~cr)) & kHighs;
      if (found != 0) {
        return static_cast<std::size_t>(p - text.data()) +
               static_cast<std::size_t>(std::countr_zero(found) / 8);
      }
      p += 8;
    }
  }
  while (p != end && !IsBreak(*p)) {
    ++p;
  }
  return static_cast<std::size_t>(p - text.data());
}

// One line: its text ends at the first CR or LF; CR LF, LF and a lone CR each end a line.
struct Line {
  std::size_t begin = 0;
  std::size_t contentEnd = 0;  // before the line break
  std::size_t end = 0;         // after it
  [[nodiscard]] bool Broken() const { return end != contentEnd; }
};

Line LineAt(std::string_view text, std::size_t begin) {
  Line line{begin, FindBreak(text, begin), 0};
  line.end = line.contentEnd;
  if (line.end < text.size()) {
    line.end +=
        text[line.end] == '\r' && line.end + 1 < text.size() && text[line.end + 1] == '\n' ? 2 : 1;
  }
  return line;
}

// The start of the next line at or after `pos` (a line start) whose first character other than
// blanks is "[", or npos. Jumps from "[" to "[", so the lines of sections nobody asked for cost
// no more than a memory search.
std::size_t NextBracketLine(std::string_view text, std::size_t start, std::size_t pos) {
  while (pos < text.size()) {
    const void* found = std::memchr(text.data() + pos, '[', text.size() - pos);
    if (found == nullptr) {
      return std::string_view::npos;
    }
    const auto bracket = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
    std::size_t begin = bracket;
    while (begin > start && IsBlank(text[begin - 1])) {
      --begin;
    }
    if (begin == start || IsBreak(text[begin - 1])) {
      return begin;
    }
    pos = bracket + 1;
  }
  return std::string_view::npos;
}

// What a line holds. A header names its section up to the first "]" (anything after it is
// ignored); a "[" line without "]", a comment (";") and a line without "=" hold nothing.
struct Parsed {
  enum class Kind { kOther, kSection, kEntry };
  Kind kind = Kind::kOther;
  std::string_view name;   // without blanks around it
  std::size_t equals = 0;  // an entry's first "="
};

Parsed ParseLine(std::string_view text, const Line& line) {
  const std::string_view content = text.substr(line.begin, line.contentEnd - line.begin);
  const std::string_view trimmed = TrimBlanks(content);
  Parsed parsed;
  if (trimmed.empty() || trimmed.front() == ';') {
    return parsed;
  }
  if (trimmed.front() == '[') {
    const std::size_t close = trimmed.find(']');
    if (close != std::string_view::npos) {
      parsed.kind = Parsed::Kind::kSection;
      parsed.name = TrimBlanks(trimmed.substr(1, close - 1));
    }
    return parsed;
  }
  const std::size_t equals = content.find('=');
  if (equals != std::string_view::npos) {
    parsed.kind = Parsed::Kind::kEntry;
    parsed.equals = line.begin + equals;
    parsed.name = TrimBlanks(content.substr(0, equals));
  }
  return parsed;
}

// A raw value as the game reads it: without blanks around it and without one matching pair of
// outer quotes; it ends at a NUL.
std::string_view ValueOf(std::string_view raw) {
  std::string_view value = TrimBlanks(raw);
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return value.substr(0, value.find('\0'));
}

// At most `capacity - 1` characters: bytes of ANSI text, code points of UTF-8 text.
std::string_view CutBytes(std::string_view text, std::size_t capacity) {
  return text.substr(0, capacity == 0 ? 0 : capacity - 1);
}

std::string CutCodePoints(std::string text, std::size_t capacity) {
  std::size_t characters = 0;
  for (std::size_t pos = 0; pos < text.size(); ++pos) {
    const bool starts = (static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80;
    if (starts && ++characters == capacity) {
      text.resize(pos);
      return text;
    }
  }
  if (capacity == 0) {
    text.clear();
  }
  return text;
}

// The code point of the UTF-8 sequence `piece` (one lead byte and its continuation bytes), or
// nothing when it is not a valid sequence. `surrogates` lets through the encoded halves of UTF-16
// pairs, which a UTF-16 file with a lone half holds in its 8-bit form.
std::optional<char32_t> CodePointOf(std::string_view piece, bool surrogates = false) {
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
  if (code < kForms[length - 1].smallest || code > 0x10FFFF ||
      (!surrogates && code >= 0xD800 && code <= 0xDFFF)) {
    return std::nullopt;
  }
  return code;
}

// The length of the UTF-8 piece starting at `pos`: its lead byte and the continuation bytes after.
std::size_t PieceLength(std::string_view text, std::size_t pos) {
  std::size_t length = 1;
  while (pos + length < text.size() &&
         (static_cast<unsigned char>(text[pos + length]) & 0xC0) == 0x80) {
    ++length;
  }
  return length;
}

bool IsValidUtf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = PieceLength(text, pos);
    if (!CodePointOf(text.substr(pos, length))) {
      return false;
    }
    pos += length;
  }
  return true;
}

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// UTF-16LE units (after the mark) as 8-bit text: UTF-8, with a lone surrogate half kept as its
// own three-byte form so that writing the text back gives every unit as it was.
std::string Utf16ToEight(std::string_view bytes) {
  const std::size_t units = bytes.size() / 2;
  auto unit = [&](std::size_t i) {
    return static_cast<char32_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                 (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  };
  std::string out;
  out.reserve(units + units / 2);
  for (std::size_t i = 0; i < units; ++i) {
    char32_t code = unit(i);
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 &&
        unit(i + 1) <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
      ++i;
    }
    AppendUtf8(out, code);
  }
  return out;
}

// The inverse of Utf16ToEight, with the mark in front.
std::string EightToUtf16(std::string_view text) {
  std::string out;
  out.reserve(kUtf16Mark.size() + 2 * text.size());
  out.append(kUtf16Mark);
  auto put = [&out](char32_t unit) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
  };
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = PieceLength(text, pos);
    const char32_t code = CodePointOf(text.substr(pos, length), true).value_or(0xFFFD);
    if (code >= 0x10000) {
      put(0xD800 + ((code - 0x10000) >> 10));
      put(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      put(code);
    }
    pos += length;
  }
  return out;
}

// Why `text` cannot stand in an ANSI file, past the checks every encoding shares.
std::optional<std::string> WhyNotAnsi(std::string_view text) {
  if (Utf8ToAnsi(text)) {
    return std::nullopt;
  }
  // Name the first character the code page lacks.
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = PieceLength(text, pos);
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

}  // namespace

IniDocument::IniDocument(std::string bytes, std::span<const IniKey> keys) {
  if (std::string_view(bytes).starts_with(kUtf16Mark)) {
    utf16_ = true;
    if (bytes.size() % 2 != 0) {
      unwritableWhy_ = "its UTF-16 text ends in the middle of a character";
    }
    text_ = Utf16ToEight(std::string_view(bytes).substr(kUtf16Mark.size()));
    bytes = std::string();  // only the 8-bit form is kept
  } else {
    text_ = std::move(bytes);
    start_ = std::string_view(text_).starts_with(kUtf8Mark) ? kUtf8Mark.size() : 0;
  }

  for (const IniKey& wanted : keys) {
    const std::string_view sectionName = TrimBlanks(wanted.section);
    std::size_t section = 0;
    if (const auto found = FindSection(sectionName)) {
      section = *found;
    } else {
      const auto encoded = Encode(sectionName);
      SectionSlot slot;
      slot.name = encoded.value_or(std::string(sectionName));
      slot.storable = encoded.has_value();
      sections_.push_back(std::move(slot));
      section = sections_.size() - 1;
    }
    const std::string_view keyName = TrimBlanks(wanted.key);
    if (FindKey(section, keyName)) {
      continue;
    }
    KeySlot slot;
    slot.section = section;
    slot.name = Encode(keyName).value_or(std::string(keyName));
    keys_.push_back(std::move(slot));
    sections_[section].keys.push_back(keys_.size() - 1);
  }
  Parse();
}

void IniDocument::Parse() {
  const std::string_view text = text_;
  // New lines use the file's line break: LF when its first line ends with a lone LF, else CR LF.
  const std::size_t firstBreak = FindBreak(text, start_);
  lineBreak_ = firstBreak < text.size() && text[firstBreak] == '\n' ? "\n" : "\r\n";

  std::size_t unfound = 0;
  for (const SectionSlot& section : sections_) {
    unfound += section.storable ? 1 : 0;
  }
  // The section whose lines are being read: the first header of a section asked for. Between
  // such sections the pass jumps from one header to the next.
  SectionSlot* current = nullptr;
  std::size_t pos = start_;
  while (pos < text.size()) {
    if (current == nullptr) {
      if (unfound == 0) {
        break;
      }
      pos = NextBracketLine(text, start_, pos);
      if (pos == std::string_view::npos) {
        break;
      }
    }
    const Line line = LineAt(text, pos);
    const Parsed parsed = ParseLine(text, line);
    if (parsed.kind == Parsed::Kind::kSection) {
      current = nullptr;
      for (SectionSlot& section : sections_) {
        if (section.storable && !section.inFile && SameName(section.name, parsed.name)) {
          section.inFile = true;
          section.anchor = line.end;
          section.anchorBroken = line.Broken();
          current = &section;
          --unfound;
          break;
        }
      }
    } else if (parsed.kind == Parsed::Kind::kEntry && current != nullptr) {
      current->anchor = line.end;
      current->anchorBroken = line.Broken();
      for (const std::size_t index : current->keys) {
        KeySlot& key = keys_[index];
        if (!key.inFile && SameName(key.name, parsed.name)) {
          key.inFile = true;
          key.valueBegin = parsed.equals + 1;
          key.valueEnd = line.contentEnd;
          break;
        }
      }
    }
    pos = line.end;
  }
}

std::optional<std::string> IniDocument::Encode(std::string_view utf8) const {
  if (utf16_ || std::all_of(utf8.begin(), utf8.end(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return IsValidUtf8(utf8) ? std::optional<std::string>(utf8) : std::nullopt;
  }
  return Utf8ToAnsi(utf8);
}

std::string IniDocument::Decode(std::string_view text) const {
  if (!utf16_) {
    return AnsiToUtf8(text);
  }
  // The 8-bit form of a UTF-16 file is UTF-8 but for lone surrogate halves, shown as U+FFFD.
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = PieceLength(text, pos);
    const std::string_view piece = text.substr(pos, length);
    if (CodePointOf(piece)) {
      out.append(piece);
    } else {
      out.append("\xEF\xBF\xBD");
    }
    pos += length;
  }
  return out;
}

bool IniDocument::Matches(std::string_view stored, std::string_view name) const {
  // ASCII names (all of the game's) are the same in every encoding: no conversion needed.
  if (std::all_of(name.begin(), name.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return SameName(stored, name);
  }
  const auto encoded = Encode(name);
  return encoded ? SameName(stored, *encoded) : stored == name;
}

std::optional<std::size_t> IniDocument::FindSection(std::string_view name) const {
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    if (Matches(sections_[i].name, name)) {
      return i;
    }
  }
  return std::nullopt;
}

std::optional<std::size_t> IniDocument::FindKey(std::size_t section, std::string_view name) const {
  for (const std::size_t index : sections_[section].keys) {
    if (Matches(keys_[index].name, name)) {
      return index;
    }
  }
  return std::nullopt;
}

std::string_view IniDocument::ValueText(const KeySlot& slot) const {
  if (slot.written) {
    return *slot.written;
  }
  return std::string_view(text_).substr(slot.valueBegin, slot.valueEnd - slot.valueBegin);
}

std::string IniDocument::Read(std::string_view section, std::string_view key,
                              std::string_view defaultValue, std::size_t capacity) const {
  const auto sectionSlot = FindSection(TrimBlanks(section));
  const auto keySlot = sectionSlot ? FindKey(*sectionSlot, TrimBlanks(key)) : std::nullopt;
  if (keySlot && sections_[*sectionSlot].storable &&
      (keys_[*keySlot].inFile || keys_[*keySlot].added)) {
    const std::string_view value = ValueOf(ValueText(keys_[*keySlot]));
    return utf16_ ? CutCodePoints(Decode(value), capacity) : Decode(CutBytes(value, capacity));
  }
  // The default, without its trailing blanks, cut like a value; one the code page cannot hold is
  // cut by code points.
  defaultValue = defaultValue.substr(0, defaultValue.find('\0'));
  while (!defaultValue.empty() && defaultValue.back() == ' ') {
    defaultValue.remove_suffix(1);
  }
  const bool ascii = std::all_of(defaultValue.begin(), defaultValue.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {
    return std::string(CutBytes(defaultValue, capacity));
  }
  if (const auto ansi = utf16_ ? std::nullopt : Utf8ToAnsi(defaultValue)) {
    return AnsiToUtf8(CutBytes(*ansi, capacity));
  }
  return CutCodePoints(std::string(defaultValue), capacity);
}

std::optional<std::string> IniDocument::WhyUnwritable(std::string_view value) const {
  if (value.find_first_of("\r\n") != std::string_view::npos) {
    return "it contains a line break";
  }
  if (value.find('\0') != std::string_view::npos) {
    return "it contains a NUL character";
  }
  if (utf16_) {
    return IsValidUtf8(value) ? std::nullopt
                              : std::optional<std::string>("it is not valid UTF-8 text");
  }
  return WhyNotAnsi(value);
}

std::optional<std::string> IniDocument::Write(std::string_view section, std::string_view key,
                                              std::string_view value) {
  if (auto why = WhyUnwritable(section)) {
    return "the section name [" + std::string(section) + "]: " + *why;
  }
  if (section.find(']') != std::string_view::npos) {
    return "the section name [" + std::string(section) + "]: it contains \"]\"";
  }
  const std::string_view keyName = TrimBlanks(key);
  std::optional<std::string> badKey = WhyUnwritable(key);
  if (!badKey && keyName.empty()) {
    badKey = "it is empty";
  } else if (!badKey && keyName.find('=') != std::string_view::npos) {
    badKey = "it contains \"=\"";
  } else if (!badKey && (keyName.front() == '[' || keyName.front() == ';')) {
    badKey = "it starts with \"" + std::string(1, keyName.front()) + "\"";
  }
  if (badKey) {
    return "the key \"" + std::string(key) + "\": " + *badKey;
  }
  if (auto why = WhyUnwritable(value)) {
    return "the value of \"" + std::string(key) + "\" in [" + std::string(section) + "]: " + *why;
  }
  if (unwritableWhy_) {
    return *unwritableWhy_;
  }
  const auto sectionSlot = FindSection(TrimBlanks(section));
  const auto keySlot = sectionSlot ? FindKey(*sectionSlot, keyName) : std::nullopt;
  if (!keySlot) {
    return "the key \"" + std::string(key) + "\" in [" + std::string(section) +
           "] was not looked up when the file was read";
  }
  KeySlot& slot = keys_[*keySlot];
  SectionSlot& owner = sections_[*sectionSlot];
  slot.written = Encode(value);
  if (!slot.inFile && !slot.added) {
    // A new line, after the section's last entry or, for a section the file lacks, in a new
    // section at its end. It keeps the names as this first write spells them.
    slot.added = true;
    slot.name = *Encode(keyName);
    if (!owner.inFile && owner.added.empty()) {
      owner.name = *Encode(TrimBlanks(section));
      appended_.push_back(*sectionSlot);
    }
    owner.added.push_back(*keySlot);
  }
  return std::nullopt;
}

bool IniDocument::Changed() const {
  return std::any_of(keys_.begin(), keys_.end(), [this](const KeySlot& slot) {
    return slot.added ||
           (slot.written && *slot.written != std::string_view(text_).substr(
                                                 slot.valueBegin, slot.valueEnd - slot.valueBegin));
  });
}

std::string IniDocument::Render() const {
  // The changes as splices of the original text, in file order; at one place a changed value
  // comes before lines added after it (an unbroken last line may be both).
  struct Splice {
    std::size_t begin;
    std::size_t end;
    int order;          // 0: a value, 1: added lines
    std::size_t index;  // key slot or section slot
  };
  std::vector<Splice> splices;
  std::size_t extra = 0;
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    const KeySlot& slot = keys_[i];
    if (slot.written) {
      extra += slot.name.size() + slot.written->size() + 8;
      if (slot.inFile) {
        splices.push_back({slot.valueBegin, slot.valueEnd, 0, i});
      }
    }
  }
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    extra += sections_[i].name.size() + 8;
    if (sections_[i].inFile && !sections_[i].added.empty()) {
      splices.push_back({sections_[i].anchor, sections_[i].anchor, 1, i});
    }
  }
  std::sort(splices.begin(), splices.end(), [](const Splice& a, const Splice& b) {
    return a.begin != b.begin ? a.begin < b.begin : a.order < b.order;
  });

  const std::string_view text = text_;
  std::string out;
  out.reserve(text.size() + extra);
  auto entry = [&](std::size_t index) {
    out.append(keys_[index].name).append("=").append(*keys_[index].written);
  };
  std::size_t cursor = 0;
  for (const Splice& splice : splices) {
    out.append(text.substr(cursor, splice.begin - cursor));
    if (splice.order == 0) {
      out.append(*keys_[splice.index].written);
    } else {
      // After a broken line each new line ends with a line break; after the file's unbroken
      // last line each starts with one, and the file's last line stays unbroken.
      const SectionSlot& section = sections_[splice.index];
      for (const std::size_t index : section.added) {
        if (!section.anchorBroken) {
          out.append(lineBreak_);
        }
        entry(index);
        if (section.anchorBroken) {
          out.append(lineBreak_);
        }
      }
    }
    cursor = splice.end;
  }
  out.append(text.substr(cursor));

  for (const std::size_t index : appended_) {
    const std::string_view sofar = out;
    if (!sofar.empty() && !IsBreak(sofar.back()) && sofar != kUtf8Mark) {
      out.append(lineBreak_);
    }
    out.append("[").append(sections_[index].name).append("]").append(lineBreak_);
    for (const std::size_t key : sections_[index].added) {
      entry(key);
      out.append(lineBreak_);
    }
  }
  return utf16_ ? EightToUtf16(out) : out;
}

}  // namespace zorvia
