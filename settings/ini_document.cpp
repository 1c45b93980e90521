#include "settings/ini_document.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "platform/text_encoding.hpp"
#include "settings/ini_encoding.hpp"
#include "settings/ini_keys.hpp"
#include "settings/ini_line.hpp"
#include "settings/ini_scan.hpp"

// The document: a file's content parsed once for the keys it is opened for, the writes kept
// beside the original bytes, and the file made again from both. Reads match the Windows
// private-profile functions the game itself uses; writes keep every byte they do not change, so
// the game's own settings, comments and layout survive any number of saves.

namespace zorvia {
namespace {

using ini::CutBytes;
using ini::CutCodePoints;
using ini::FindBreak;
using ini::IsAscii;
using ini::IsBreak;
using ini::Line;
using ini::LineAt;
using ini::NextHeaderLine;
using ini::Parsed;
using ini::ParseLine;
using ini::SameName;
using ini::TrimBlanks;
using ini::ValueOf;
using ini::WhyNotAnsi;

std::string Joined(std::span<const std::string_view> pieces) {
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

}  // namespace

// A change to the original text at one place; at one place a changed value comes before lines
// added after it (an unbroken last line may be both).
struct IniDocument::Splice {
  std::size_t begin;
  std::size_t end;
  int order;          // 0: a value, 1: added lines
  std::size_t index;  // key or section
};

// The new file as it is made: its pieces and their total size.
struct IniDocument::Output {
  std::vector<std::string_view> pieces;
  std::size_t size = 0;

  void Put(std::string_view piece) {
    if (!piece.empty()) {
      pieces.push_back(piece);
      size += piece.size();
    }
  }

  // Whether the output so far is exactly `text`, looking at only the few pieces that make it up.
  [[nodiscard]] bool Is(std::string_view text) const {
    if (size != text.size()) {
      return false;
    }
    for (const std::string_view piece : pieces) {
      if (!text.starts_with(piece)) {
        return false;
      }
      text.remove_prefix(piece.size());
    }
    return true;
  }
};

void IniDocument::Settle(std::string_view head) {
  utf16_ = head.starts_with(kUtf16Mark);
  if (!utf16_ && head.starts_with(kUtf16BigEndianMark)) {
    unwritableWhy_ = "it is UTF-16 big-endian text, which this editor does not write";
  }
  start_ = !utf16_ && head.starts_with(kUtf8Mark) ? kUtf8Mark.size() : 0;
}

void IniDocument::Open(std::shared_ptr<const IniKeyTable> table) {
  table_ = std::move(table);
  sections_.resize(table_->sections.size());
  keys_.resize(table_->keys.size());
  scan_.pos = start_;
  scan_.lineStart = start_;
  scan_.unfound = 0;
  for (const IniKeyTable::Section& section : table_->sections) {
    scan_.unfound += section.storable ? 1 : 0;
  }
}

void IniDocument::Complete(ByteBuffer bytes) {
  if (utf16_) {
    if (bytes.size() % 2 != 0) {
      unwritableWhy_ = "its UTF-16 text ends in the middle of a character";
    }
    // Only the 8-bit form is kept.
    text_ = ByteBuffer::Copy(Utf16ToEight(bytes.view().substr(kUtf16Mark.size())));
  } else {
    text_ = std::move(bytes);
  }
  const std::string_view text = Text();
  Parse(text, true);
  // New lines use the file's line break: LF when its first line ends with a lone LF, else CR LF.
  const std::size_t firstBreak = FindBreak(text, start_);
  lineBreak_ = firstBreak < text.size() && text[firstBreak] == '\n' ? "\n" : "\r\n";
}

IniDocument::IniDocument(ByteBuffer bytes, std::span<const IniKey> keys) {
  Settle(bytes.view());
  Open(std::make_shared<const IniKeyTable>(keys, utf16_ ? ini::EncodeUtf16 : ini::EncodeAnsi));
  Complete(std::move(bytes));
}

IniDocument::IniDocument(ByteBuffer bytes, const IniKeys& keys) {
  Settle(bytes.view());
  Open(utf16_ ? keys.Utf16() : keys.Ansi());
  Complete(std::move(bytes));
}

IniDocument::IniDocument(std::string_view bytes, std::span<const IniKey> keys)
    : IniDocument(ByteBuffer::Copy(bytes), keys) {}

IniDocument::IniDocument(std::string_view bytes, const IniKeys& keys)
    : IniDocument(ByteBuffer::Copy(bytes), keys) {}

IniDocument::IniDocument(const IniKeys& keys) : keySet_(&keys) {}

namespace {
// A piece of a streamed read: large enough that each read costs little beside its bytes, small
// enough to be scanned while it is still in the processor's cache.
constexpr std::size_t kPiece = std::size_t{256} * 1024;
}  // namespace

std::span<char> IniDocument::Room() {
  // The bytes kept from the last piece are at the front and the read fills the rest: only a line
  // longer than half a piece, or a UTF-16LE file, which is kept whole, makes the buffer grow.
  if (window_.size() - filled_ < kPiece / 2) {
    ByteBuffer bigger(std::max(kPiece, 2 * window_.size()));
    std::copy(window_.data(), window_.data() + filled_, bigger.data());
    window_ = std::move(bigger);
  }
  return {window_.data() + filled_, window_.size() - filled_};
}

bool IniDocument::Took(std::size_t got) {
  filled_ += got;
  const std::string_view text(window_.data(), filled_);
  if (table_ == nullptr) {
    if (filled_ < kUtf8Mark.size()) {
      return true;  // the encoding is not known yet
    }
    Settle(text);
    Open(utf16_ ? keySet_->Utf16() : keySet_->Ansi());
    valuesHeld_ = !utf16_;
  }
  if (utf16_) {
    return true;  // scanned once it is whole and converted
  }
  Parse(text, false);
  if (scan_.current == std::string_view::npos && scan_.unfound == 0) {
    done_ = true;
    window_ = ByteBuffer();
    return false;
  }
  // What the next piece needs of this one: the line that is not whole yet, or when the scan is
  // past every byte, the last one that is not a blank, which tells whether a "[" at the start of
  // the next piece starts its line. The byte before a kept line is its line break.
  std::size_t keep = scan_.pos;
  if (keep == filled_) {
    while (keep > scan_.lineStart && ini::IsBlank(text[keep - 1])) {
      --keep;
    }
  }
  if (keep <= scan_.lineStart) {
    return true;  // nothing but that line or those blanks since the file's text began
  }
  const std::size_t dropped = keep - 1;
  std::copy(window_.data() + dropped, window_.data() + filled_, window_.data());
  filled_ -= dropped;
  scan_.pos -= dropped;
  scan_.lineStart = 0;
  return true;
}

void IniDocument::Finish() {
  if (done_) {
    return;
  }
  if (table_ == nullptr) {
    Settle(std::string_view(window_.data(), filled_));
    Open(utf16_ ? keySet_->Utf16() : keySet_->Ansi());
    valuesHeld_ = !utf16_;
  }
  window_.Shrink(filled_);
  if (utf16_) {
    Complete(std::move(window_));
  } else {
    Parse(window_.view(), true);
  }
  window_ = ByteBuffer();
  filled_ = 0;
  done_ = true;
}

void IniDocument::Parse(std::string_view text, bool whole) {
  const auto& names = table_->sections;
  // The section whose lines are being read: the first header of a section asked for. Between
  // such sections the pass jumps from one header to the next. A plain index: with the scanning
  // inlined here, GCC wrongly warns that a std::optional may be read unset. Before the whole
  // text is there, a line is taken only once its line break is.
  constexpr std::size_t kNone = std::string_view::npos;
  std::size_t& current = scan_.current;
  std::size_t& unfound = scan_.unfound;
  std::size_t& pos = scan_.pos;
  while (pos < text.size()) {
    if (current == kNone) {
      if (unfound == 0) {
        break;
      }
      // Most headers name sections nobody asked for: the search passes them at the first byte of
      // their names.
      const std::size_t next = NextHeaderLine(text, scan_.lineStart, pos, table_->firstBytes);
      if (next == std::string_view::npos) {
        pos = text.size();  // no header up to here; the next one may start further on
        break;
      }
      pos = next;
      std::size_t name = pos;
      while (text[name] != '[') {
        ++name;  // past the blanks before it
      }
      ++name;
      while (name < text.size() && ini::IsBlank(text[name])) {
        ++name;
      }
      if (name == text.size() && !whole) {
        break;
      }
      if (name == text.size() || ini::IsBreak(text[name]) || !table_->MayStartName(text[name])) {
        pos = name;
        continue;
      }
    }
    const Line line = LineAt(text, pos);
    if (!whole && (line.contentEnd == text.size() ||
                   (text[line.contentEnd] == '\r' && line.contentEnd + 1 == text.size()))) {
      break;
    }
    const Parsed parsed = ParseLine(text, line);
    if (parsed.kind == Parsed::Kind::kSection) {
      current = kNone;
      const std::uint32_t hash = ini::FoldedHash(parsed.name);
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
    } else if (parsed.kind == Parsed::Kind::kEntry && current != kNone) {
      SectionState& section = sections_[current];
      section.anchor = line.end;
      section.anchorBroken = line.Broken();
      const std::uint32_t hash = ini::FoldedHash(parsed.name);
      for (std::size_t i = names[current].firstKey; i < names[current].endKey; ++i) {
        KeyState& key = keys_[i];
        if (table_->keys[i].hash == hash && !key.inFile &&
            SameName(table_->keys[i].name, parsed.name)) {
          key.inFile = true;
          key.valueBegin = parsed.equals + 1;
          key.valueEnd = line.contentEnd;
          if (valuesHeld_) {
            key.held.assign(text.substr(key.valueBegin, key.valueEnd - key.valueBegin));
          }
          break;
        }
      }
    }
    pos = line.end;
  }
}

std::optional<std::string> IniDocument::Encode(std::string_view utf8) const {
  return ini::EncodeFor(utf8, utf16_);
}

std::string IniDocument::Decode(std::string_view text) const {
  return ini::DecodeText(text, utf16_);
}

std::optional<std::size_t> IniDocument::FindKey(std::string_view section,
                                                std::string_view key) const {
  // The passes read and write in the schema's order: the section of the last lookup, and its key
  // and the one after, are tried first, by the exact bytes the table holds.
  const std::string_view trimmedSection = TrimBlanks(section);
  const std::string_view trimmedKey = TrimBlanks(key);
  std::optional<std::size_t> sectionIndex;
  if (lastKey_ < table_->keys.size() &&
      table_->sections[table_->keys[lastKey_].section].name == trimmedSection &&
      IsAscii(trimmedSection)) {
    sectionIndex = table_->keys[lastKey_].section;
  } else {
    sectionIndex = table_->FindSection(section);
  }
  if (!sectionIndex) {
    return std::nullopt;
  }
  std::optional<std::size_t> keyIndex;
  const IniKeyTable::Section& owner = table_->sections[*sectionIndex];
  for (const std::size_t tried : {lastKey_, lastKey_ + 1}) {
    if (tried >= owner.firstKey && tried < owner.endKey && table_->keys[tried].name == trimmedKey) {
      keyIndex = tried;
      break;
    }
  }
  if (!keyIndex || !IsAscii(trimmedKey)) {
    keyIndex = table_->FindKey(*sectionIndex, key);
  }
  if (keyIndex) {
    lastKey_ = *keyIndex;
  }
  return keyIndex;
}

std::string_view IniDocument::ValueText(const KeyState& state) const {
  if (state.written) {
    return *state.written;
  }
  if (valuesHeld_) {
    return state.held;
  }
  return Text().substr(state.valueBegin, state.valueEnd - state.valueBegin);
}

std::string IniDocument::Read(std::string_view section, std::string_view key,
                              std::string_view defaultValue, std::size_t capacity,
                              bool* exactly) const {
  const auto keyIndex = FindKey(section, key);
  if (exactly != nullptr) {
    *exactly = true;
  }
  if (keyIndex && table_->sections[table_->keys[*keyIndex].section].storable &&
      (keys_[*keyIndex].inFile || keys_[*keyIndex].added)) {
    const std::string_view value = ValueOf(ValueText(keys_[*keyIndex]));
    if (IsAscii(value)) {
      return std::string(CutBytes(value, capacity));  // one character a byte in every encoding
    }
    if (exactly != nullptr) {
      *exactly = Encode(Decode(value)) == value;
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
  if (keySet_ != nullptr) {
    return std::string("the file was read for its values only");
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
            *state.written != Text().substr(state.valueBegin, state.valueEnd - state.valueBegin));
  });
}

std::vector<IniDocument::Splice> IniDocument::Splices() const {
  std::vector<Splice> splices;
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    if (keys_[i].written && keys_[i].inFile) {
      splices.push_back({keys_[i].valueBegin, keys_[i].valueEnd, 0, i});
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
  return splices;
}

void IniDocument::PutEntry(Output& out, std::size_t key) const {
  out.Put(keys_[key].addedName);
  out.Put("=");
  out.Put(*keys_[key].written);
}

void IniDocument::PutAddedLines(Output& out, const SectionState& section) const {
  // After a broken line each new line ends with a line break; after the file's unbroken last
  // line each starts with one, and the file's last line stays unbroken.
  for (const std::size_t key : section.added) {
    if (!section.anchorBroken) {
      out.Put(lineBreak_);
    }
    PutEntry(out, key);
    if (section.anchorBroken) {
      out.Put(lineBreak_);
    }
  }
}

void IniDocument::PutAppendedSection(Output& out, std::size_t index) const {
  // A new section starts on a line of its own, unless nothing but a byte-order mark is before.
  // A UTF-16 file's mark is not in its 8-bit form: a U+FEFF there is a second one, which is text
  // of the first line.
  if (out.size > 0 && !IsBreak(out.pieces.back().back()) && (utf16_ || !out.Is(kUtf8Mark))) {
    out.Put(lineBreak_);
  }
  out.Put("[");
  out.Put(sections_[index].addedName);
  out.Put("]");
  out.Put(lineBreak_);
  for (const std::size_t key : sections_[index].added) {
    PutEntry(out, key);
    out.Put(lineBreak_);
  }
}

std::vector<std::string_view> IniDocument::Pieces(std::string& storage) const {
  const std::vector<Splice> splices = Splices();
  const auto added =
      static_cast<std::size_t>(std::count_if(keys_.begin(), keys_.end(), [](const KeyState& state) {
        return state.written && !state.inFile;
      }));
  const std::string_view text = Text();
  Output out;
  // A stretch of text before each splice and after the last, a value per changed one, four
  // pieces per added line and three per added header.
  out.pieces.reserve(2 * splices.size() + 1 + 4 * added + 3 * appended_.size());
  std::size_t cursor = 0;
  for (const Splice& splice : splices) {
    out.Put(text.substr(cursor, splice.begin - cursor));
    if (splice.order == 0) {
      out.Put(*keys_[splice.index].written);
    } else {
      PutAddedLines(out, sections_[splice.index]);
    }
    cursor = splice.end;
  }
  out.Put(text.substr(cursor));
  for (const std::size_t index : appended_) {
    PutAppendedSection(out, index);
  }
  if (!utf16_) {
    return std::move(out.pieces);
  }
  // A UTF-16LE file is held in its 8-bit form and so is made afresh as a whole.
  storage = EightToUtf16(Joined(out.pieces));
  return {std::string_view(storage)};
}

std::string IniDocument::Render() const {
  std::string storage;
  return Joined(Pieces(storage));
}

}  // namespace zorvia
