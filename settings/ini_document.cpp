#include "settings/ini_document.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/text_encoding.hpp"

// The INI rules, in one place: how lines, headers and entries are told apart, how a value is
// read and where a write puts its line. Reads match the Windows private-profile functions the game
// itself uses; writes keep every byte they do not change, so the game's own settings, comments and
// layout survive any number of saves.

namespace zorvia {
namespace {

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

constexpr std::uint64_t kOnes = 0x0101010101010101U;
constexpr std::uint64_t kHighs = 0x8080808080808080U;

// The eight bytes of `name` that end at `end` (at least eight bytes in), or for a shorter name
// all of it, zero-filled (a name of four to seven bytes as two overlapping halves).
std::uint64_t WordEndingAt(std::string_view name, std::size_t end) {
  std::uint64_t word = 0;
  if (end >= 8) {
    std::memcpy(&word, name.data() + end - 8, 8);
  } else if (end >= 4) {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    std::memcpy(&first, name.data(), 4);
    std::memcpy(&last, name.data() + end - 4, 4);
    word = first | (std::uint64_t{last} << 32);
  } else {
    for (std::size_t i = 0; i < end; ++i) {
      word |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
    }
  }
  return word;
}

// Section and key names are compared with ASCII case folding only: the game's names are all
// ASCII, and folding other letters would depend on the code page. Eight bytes are folded at once,
// since every read looks up two names: a byte from "A" to "Z" gains 0x20, every other stays.
std::uint64_t FoldWord(std::uint64_t word) {
  const std::uint64_t low = word & ~kHighs;  // no sum below carries into the next byte
  const std::uint64_t fromA = low + kOnes * (0x80 - 'A');
  const std::uint64_t pastZ = low + kOnes * (0x80 - 'Z' - 1);
  const std::uint64_t upper = fromA & ~pastZ & ~word & kHighs;
  return word | (upper >> 2);
}

// The folded name's hash, and whether the name is ASCII: names that SameName matches have the
// same hash. The words cover the name: whole words from the start, then its last eight bytes
// (overlapping the one before), or the whole of a short name.
std::uint32_t FoldedHash(std::string_view name, bool* ascii = nullptr) {
  std::uint64_t hash = name.size();
  std::uint64_t any = 0;
  for (std::size_t end = 8;; end += 8) {
    const std::uint64_t word = WordEndingAt(name, std::min(end, name.size()));
    any |= word;
    hash = (hash ^ FoldWord(word)) * 0x9E3779B97F4A7C15U;
    if (end >= name.size()) {
      break;
    }
  }
  if (ascii != nullptr) {
    *ascii = (any & kHighs) == 0;
  }
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

bool IsAscii(std::string_view text) {
  std::uint64_t any = 0;
  for (std::size_t end = 8;; end += 8) {
    any |= WordEndingAt(text, std::min(end, text.size()));
    if (end >= text.size()) {
      break;
    }
  }
  return (any & kHighs) == 0;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  if (a == b) {
    return true;  // the usual case: a name looked up as it was asked for
  }
  for (std::size_t end = 8;; end += 8) {
    const std::size_t at = std::min(end, a.size());
    if (FoldWord(WordEndingAt(a, at)) != FoldWord(WordEndingAt(b, at))) {
      return false;
    }
    if (end >= a.size()) {
      return true;
    }
  }
}

// The first CR or LF at or after `pos`, or the end. Eight bytes at a time: this loop walks every
// line of the sections a load asks for, so it decides how fast a large file opens.
std::size_t FindBreak(std::string_view text, std::size_t pos) {
  const char* p = text.data() + pos;
  const char* const end = text.data() + text.size();
  if constexpr (std::endian::native == std::endian::little) {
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

// `utf8` in the file's encoding, or nothing when the encoding lacks one of its characters.
std::optional<std::string> EncodeFor(std::string_view utf8, bool utf16) {
  if (IsAscii(utf8)) {
    return std::string(utf8);  // the same in every encoding
  }
  if (utf16) {
    return IsValidUtf8(utf8) ? std::optional<std::string>(utf8) : std::nullopt;
  }
  return Utf8ToAnsi(utf8);
}

// A name as it is compared with the stored ones. ASCII names (all of the game's) are the same in
// every encoding and need no conversion; a name the encoding lacks matches only a stored name of
// the same bytes.
struct Needle {
  std::string_view bytes;  // in the file's encoding where it has one
  bool exact = false;
  std::uint32_t hash = 0;
  std::string storage;  // the encoded form, when it differs from the name

  Needle(std::string_view name, bool utf16) {
    bool ascii = false;
    hash = FoldedHash(name, &ascii);
    bytes = name;
    if (!ascii) {
      if (auto encoded = EncodeFor(name, utf16)) {
        storage = std::move(*encoded);
        bytes = storage;
        hash = FoldedHash(bytes);
      } else {
        exact = true;
      }
    }
  }
  Needle(const Needle&) = delete;
  Needle& operator=(const Needle&) = delete;
  Needle(Needle&&) = delete;
  Needle& operator=(Needle&&) = delete;
  ~Needle() = default;

  [[nodiscard]] bool Matches(std::string_view stored, std::uint32_t storedHash) const {
    return storedHash == hash && (exact ? stored == bytes : SameName(stored, bytes));
  }
};

}  // namespace

// The names of a key set in one encoding of the file: each section once, each key once within
// its section, the keys of a section side by side.
struct IniKeyTable {
  struct Section {
    std::string name;  // as the file would hold it, without blanks around it
    std::uint32_t hash = 0;
    bool storable = true;  // false: the file's encoding cannot hold the name
    std::size_t firstKey = 0;
    std::size_t endKey = 0;
  };
  struct Key {
    std::string name;  // as looked up, without blanks around it
    std::uint32_t hash = 0;
    std::size_t section = 0;
  };
  bool utf16 = false;
  std::vector<Section> sections;
  std::vector<Key> keys;

  IniKeyTable(std::span<const IniKey> wanted, bool inUtf16) : utf16(inUtf16) {
    std::vector<std::vector<Key>> grouped;
    for (const IniKey& one : wanted) {
      const Needle section(TrimBlanks(one.section), utf16);
      const auto found = FindSection(section);
      std::size_t index = found.value_or(sections.size());
      if (!found) {
        sections.push_back({std::string(section.bytes), section.hash, !section.exact, 0, 0});
        grouped.emplace_back();
      }
      const Needle key(TrimBlanks(one.key), utf16);
      auto& keysOfSection = grouped[index];
      if (std::none_of(keysOfSection.begin(), keysOfSection.end(),
                       [&](const Key& k) { return key.Matches(k.name, k.hash); })) {
        keysOfSection.push_back({std::string(key.bytes), key.hash, index});
      }
    }
    keys.reserve(wanted.size());
    for (std::size_t i = 0; i < sections.size(); ++i) {
      sections[i].firstKey = keys.size();
      std::move(grouped[i].begin(), grouped[i].end(), std::back_inserter(keys));
      sections[i].endKey = keys.size();
    }
  }

  [[nodiscard]] std::optional<std::size_t> FindSection(const Needle& name) const {
    for (std::size_t i = 0; i < sections.size(); ++i) {
      if (name.Matches(sections[i].name, sections[i].hash)) {
        return i;
      }
    }
    return std::nullopt;
  }

  [[nodiscard]] std::optional<std::size_t> FindKey(std::size_t section, const Needle& name) const {
    for (std::size_t i = sections[section].firstKey; i < sections[section].endKey; ++i) {
      if (name.Matches(keys[i].name, keys[i].hash)) {
        return i;
      }
    }
    return std::nullopt;
  }
};

IniKeys::IniKeys(std::span<const IniKey> keys)
    : ansi_(std::make_shared<const IniKeyTable>(keys, false)),
      utf16_(std::make_shared<const IniKeyTable>(keys, true)) {}

IniDocument::IniDocument(std::string bytes) {
  if (std::string_view(bytes).starts_with(kUtf16Mark)) {
    utf16_ = true;
    if (bytes.size() % 2 != 0) {
      unwritableWhy_ = "its UTF-16 text ends in the middle of a character";
    }
    text_ = Utf16ToEight(std::string_view(bytes).substr(kUtf16Mark.size()));
    bytes = std::string();  // only the 8-bit form is kept
  } else {
    if (std::string_view(bytes).starts_with(kUtf16BigEndianMark)) {
      unwritableWhy_ = "it is UTF-16 big-endian text, which this editor does not write";
    }
    text_ = std::move(bytes);
    start_ = std::string_view(text_).starts_with(kUtf8Mark) ? kUtf8Mark.size() : 0;
  }
}

IniDocument::IniDocument(std::string bytes, std::span<const IniKey> keys)
    : IniDocument(std::move(bytes)) {
  Open(std::make_shared<const IniKeyTable>(keys, utf16_));
}

IniDocument::IniDocument(std::string bytes, const IniKeys& keys) : IniDocument(std::move(bytes)) {
  Open(utf16_ ? keys.utf16_ : keys.ansi_);
}

void IniDocument::Open(std::shared_ptr<const IniKeyTable> table) {
  table_ = std::move(table);
  sections_.resize(table_->sections.size());
  keys_.resize(table_->keys.size());
  Parse();
}

void IniDocument::Parse() {
  const std::string_view text = text_;
  // New lines use the file's line break: LF when its first line ends with a lone LF, else CR LF.
  const std::size_t firstBreak = FindBreak(text, start_);
  lineBreak_ = firstBreak < text.size() && text[firstBreak] == '\n' ? "\n" : "\r\n";

  const auto& names = table_->sections;
  std::size_t unfound = 0;
  for (const IniKeyTable::Section& section : names) {
    unfound += section.storable ? 1 : 0;
  }
  // The section whose lines are being read: the first header of a section asked for. Between
  // such sections the pass jumps from one header to the next.
  std::optional<std::size_t> current;
  std::size_t pos = start_;
  while (pos < text.size()) {
    if (!current) {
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
      current.reset();
      const std::uint32_t hash = FoldedHash(parsed.name);
      for (std::size_t i = 0; i < names.size(); ++i) {
        SectionState& section = sections_[i];
        if (names[i].hash == hash && names[i].storable && !section.inFile &&
            SameName(names[i].name, parsed.name)) {
          section.inFile = true;
          section.anchor = line.end;
          section.anchorBroken = line.Broken();
          current = i;
          --unfound;
          break;
        }
      }
    } else if (parsed.kind == Parsed::Kind::kEntry && current) {
      SectionState& section = sections_[*current];
      section.anchor = line.end;
      section.anchorBroken = line.Broken();
      const std::uint32_t hash = FoldedHash(parsed.name);
      for (std::size_t i = names[*current].firstKey; i < names[*current].endKey; ++i) {
        KeyState& key = keys_[i];
        if (table_->keys[i].hash == hash && !key.inFile &&
            SameName(table_->keys[i].name, parsed.name)) {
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
  return EncodeFor(utf8, utf16_);
}

std::string IniDocument::Decode(std::string_view text) const {
  if (IsAscii(text)) {
    return std::string(text);
  }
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

std::optional<std::size_t> IniDocument::FindKey(std::string_view section,
                                                std::string_view key) const {
  const auto sectionIndex = table_->FindSection(Needle(TrimBlanks(section), utf16_));
  if (!sectionIndex) {
    return std::nullopt;
  }
  return table_->FindKey(*sectionIndex, Needle(TrimBlanks(key), utf16_));
}

std::string_view IniDocument::ValueText(const KeyState& state) const {
  if (state.written) {
    return *state.written;
  }
  return std::string_view(text_).substr(state.valueBegin, state.valueEnd - state.valueBegin);
}

std::string IniDocument::Read(std::string_view section, std::string_view key,
                              std::string_view defaultValue, std::size_t capacity) const {
  const auto keyIndex = FindKey(section, key);
  if (keyIndex && table_->sections[table_->keys[*keyIndex].section].storable &&
      (keys_[*keyIndex].inFile || keys_[*keyIndex].added)) {
    const std::string_view value = ValueOf(ValueText(keys_[*keyIndex]));
    if (IsAscii(value)) {
      return std::string(CutBytes(value, capacity));  // one character a byte in every encoding
    }
    return utf16_ ? CutCodePoints(Decode(value), capacity) : Decode(CutBytes(value, capacity));
  }
  // The default, without its trailing blanks, cut like a value; one the code page cannot hold is
  // cut by code points.
  defaultValue = defaultValue.substr(0, defaultValue.find('\0'));
  while (!defaultValue.empty() && defaultValue.back() == ' ') {
    defaultValue.remove_suffix(1);
  }
  if (IsAscii(defaultValue)) {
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
  const auto keyIndex = FindKey(section, keyName);
  if (!keyIndex) {
    return "the key \"" + std::string(key) + "\" in [" + std::string(section) +
           "] was not looked up when the file was read";
  }
  const std::size_t sectionIndex = table_->keys[*keyIndex].section;
  KeyState& state = keys_[*keyIndex];
  SectionState& owner = sections_[sectionIndex];
  state.written = Encode(value);
  if (!state.inFile && !state.added) {
    // A new line, after the section's last entry or, for a section the file lacks, in a new
    // section at its end. It keeps the names as this first write spells them.
    state.added = true;
    state.addedName = *Encode(keyName);
    if (!owner.inFile && owner.added.empty()) {
      owner.addedName = *Encode(TrimBlanks(section));
      appended_.push_back(sectionIndex);
    }
    owner.added.push_back(*keyIndex);
  }
  return std::nullopt;
}

bool IniDocument::Changed() const {
  return std::any_of(keys_.begin(), keys_.end(), [this](const KeyState& state) {
    return state.added ||
           (state.written &&
            *state.written != std::string_view(text_).substr(state.valueBegin,
                                                             state.valueEnd - state.valueBegin));
  });
}

std::vector<std::string_view> IniDocument::Pieces(std::string& storage) const {
  // The changes as splices of the original text, in file order; at one place a changed value
  // comes before lines added after it (an unbroken last line may be both).
  struct Splice {
    std::size_t begin;
    std::size_t end;
    int order;          // 0: a value, 1: added lines
    std::size_t index;  // key or section
  };
  std::vector<Splice> splices;
  std::size_t added = 0;
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    const KeyState& state = keys_[i];
    if (state.written) {
      if (state.inFile) {
        splices.push_back({state.valueBegin, state.valueEnd, 0, i});
      } else {
        ++added;
      }
    }
  }
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    if (sections_[i].inFile && !sections_[i].added.empty()) {
      splices.push_back({sections_[i].anchor, sections_[i].anchor, 1, i});
    }
  }
  std::sort(splices.begin(), splices.end(), [](const Splice& a, const Splice& b) {
    return a.begin != b.begin ? a.begin < b.begin : a.order < b.order;
  });

  const std::string_view text = text_;
  std::vector<std::string_view> pieces;
  // A stretch of text before each splice and after the last, a value per changed one, four
  // pieces per added line and three per added header.
  pieces.reserve(2 * splices.size() + 1 + 4 * added + 3 * appended_.size());
  std::size_t size = 0;
  auto put = [&](std::string_view piece) {
    if (!piece.empty()) {
      pieces.push_back(piece);
      size += piece.size();
    }
  };
  auto entry = [&](std::size_t index) {
    put(keys_[index].addedName);
    put("=");
    put(*keys_[index].written);
  };
  std::size_t cursor = 0;
  for (const Splice& splice : splices) {
    put(text.substr(cursor, splice.begin - cursor));
    if (splice.order == 0) {
      put(*keys_[splice.index].written);
    } else {
      // After a broken line each new line ends with a line break; after the file's unbroken
      // last line each starts with one, and the file's last line stays unbroken.
      const SectionState& section = sections_[splice.index];
      for (const std::size_t index : section.added) {
        if (!section.anchorBroken) {
          put(lineBreak_);
        }
        entry(index);
        if (section.anchorBroken) {
          put(lineBreak_);
        }
      }
    }
    cursor = splice.end;
  }
  put(text.substr(cursor));

  for (const std::size_t index : appended_) {
    // A new section starts on a line of its own, unless nothing but a byte-order mark is before.
    // A UTF-16 file's mark is not in its 8-bit form: a U+FEFF there is a second one, which is
    // text of the first line.
    bool onlyMark = false;
    if (!utf16_ && size == kUtf8Mark.size()) {
      std::string sofar;
      for (const std::string_view piece : pieces) {
        sofar.append(piece);
      }
      onlyMark = sofar == kUtf8Mark;
    }
    if (size > 0 && !IsBreak(pieces.back().back()) && !onlyMark) {
      put(lineBreak_);
    }
    put("[");
    put(sections_[index].addedName);
    put("]");
    put(lineBreak_);
    for (const std::size_t key : sections_[index].added) {
      entry(key);
      put(lineBreak_);
    }
  }
  if (!utf16_) {
    return pieces;
  }
  // A UTF-16LE file is held in its 8-bit form and so is made afresh as a whole.
  std::string eight;
  eight.reserve(size);
  for (const std::string_view piece : pieces) {
    eight.append(piece);
  }
  storage = EightToUtf16(eight);
  return {std::string_view(storage)};
}

std::string IniDocument::Render() const {
  std::string storage;
  const std::vector<std::string_view> pieces = Pieces(storage);
  std::size_t size = 0;
  for (const std::string_view piece : pieces) {
    size += piece.size();
  }
  std::string out;
  out.reserve(size);
  for (const std::string_view piece : pieces) {
    out.append(piece);
  }
  return out;
}

}  // namespace zorvia
