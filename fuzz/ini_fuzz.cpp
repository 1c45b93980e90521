// The INI layer: one write into a fuzzed file, then reads. Input: the section, the key and the
// value on the first three lines (ANSI bytes), the file's content after them.
//
// Invariants: a write that succeeds reads back (as written, or as the game reads what was
// written: without outer blanks and one pair of outer quotes); every line the write does not
// concern is kept byte for byte; a write that fails leaves the file as it was; a read with a
// smaller capacity gives the start of the full value; a document read in pieces (of sizes the
// input's bytes give) reads what one opened on the whole content reads.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.hpp"
#include "platform/text_encoding.hpp"
#include "settings/ini_document.hpp"
#include "settings/profile_store.hpp"

namespace {

using zorvia::fuzz::Require;

// The next line of `rest`, without its line feed; `rest` keeps what follows.
std::string_view TakeLine(std::string_view& rest) {
  const std::size_t feed = rest.find('\n');
  const std::string_view line = rest.substr(0, feed);
  rest = feed == std::string_view::npos ? std::string_view() : rest.substr(feed + 1);
  return line;
}

// Space, tab and vertical tab, the blanks the game's reader trims.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && IsBlank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

// A value as the game reads it back from the line `key=value`.
std::string_view AsTheGameReads(std::string_view value) {
  value = TrimBlanks(value);
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return value;
}

// The lines of a file, each with its line break: CR LF, LF or a lone CR, as the game reads them.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t brk = text.find_first_of("\r\n");
    std::size_t end = brk == std::string_view::npos ? text.size() : brk + 1;
    if (brk != std::string_view::npos && text[brk] == '\r' && end < text.size() &&
        text[end] == '\n') {
      ++end;
    }
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end);
  }
  return lines;
}

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (fold(a[i]) != fold(b[i])) {
      return false;
    }
  }
  return true;
}

// Whether a line of the new file is one a write of `key` in `section` may add: the section's
// header or the key's entry.
bool IsAddedLine(std::string_view line, std::string_view section, std::string_view key) {
  const std::string_view content = TrimBlanks(line.substr(0, line.find_first_of("\r\n")));
  if (content.starts_with('[')) {
    const std::size_t close = content.find(']');
    return close != std::string_view::npos &&
           SameLetters(TrimBlanks(content.substr(1, close - 1)), section);
  }
  const std::size_t equals = content.find('=');
  return equals != std::string_view::npos &&
         SameLetters(TrimBlanks(content.substr(0, equals)), key);
}

// The old file's lines all stand in the new one, in order, byte for byte, but for at most one:
// the key's entry (its text up to the "=" kept) or an unbroken last line that gains a line break.
// The new file's other lines are the section's header and the key's entry.
void RequireOtherLinesKept(std::string_view before, std::string_view after,
                           std::string_view section, std::string_view key) {
  const std::vector<std::string_view> old = Lines(before);
  const std::vector<std::string_view> now = Lines(after);
  std::size_t prefix = 0;
  while (prefix < old.size() && prefix < now.size() && old[prefix] == now[prefix]) {
    ++prefix;
  }
  std::size_t suffix = 0;
  while (suffix < old.size() - prefix && suffix < now.size() - prefix &&
         old[old.size() - 1 - suffix] == now[now.size() - 1 - suffix]) {
    ++suffix;
  }
  const std::size_t oldChanged = old.size() - prefix - suffix;
  const std::size_t newChanged = now.size() - prefix - suffix;
  Require(oldChanged <= 1, "at most one line of the file changes");
  Require(newChanged <= 3, "a write adds at most a header and an entry");
  std::size_t first = prefix;
  if (oldChanged == 1) {
    const std::string_view line = old[prefix];
    Require(newChanged >= 1, "a changed line is not dropped");
    const std::size_t equals = line.find('=');
    const bool entry = IsAddedLine(line, section, key) && equals != std::string_view::npos &&
                       now[prefix].starts_with(line.substr(0, equals + 1));
    const bool extended =
        !line.ends_with('\n') && !line.ends_with('\r') && now[prefix].starts_with(line);
    Require(entry || extended, "a changed line is the key's entry or the last line extended");
    if (!entry) {
      // The rest of the extended line must be an added line too, when it holds one.
      const std::string_view added = now[prefix].substr(line.size());
      Require(added.find_first_not_of("\r\n") == std::string_view::npos ||
                  IsAddedLine(added, section, key),
              "text after an extended last line is the header or the entry");
    }
    ++first;
  }
  for (std::size_t i = first; i < prefix + newChanged; ++i) {
    Require(IsAddedLine(now[i], section, key), "an added line is the header or the entry");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest = zorvia::fuzz::Text(data, size);
  const std::string_view sectionAnsi = TakeLine(rest);
  const std::string_view keyAnsi = TakeLine(rest);
  const std::string_view valueAnsi = TakeLine(rest);
  const std::string_view before = rest;
  const std::string section = zorvia::AnsiToUtf8(sectionAnsi);
  const std::string key = zorvia::AnsiToUtf8(keyAnsi);
  const std::string value = zorvia::AnsiToUtf8(valueAnsi);

  const std::string path = zorvia::fuzz::Scratch().Fresh("zorvia.ini");
  zorvia::fuzz::WriteFile(path, before);
  const zorvia::ProfileStore store;

  // A read with a smaller capacity gives the start of the full value.
  const std::size_t wide = before.size() + 2;
  const std::string full = store.ReadProfileString(section, key, "", wide, path);
  const std::size_t narrow = 1 + before.size() % 6;
  const std::string cut = store.ReadProfileString(section, key, "", narrow, path);
  Require(zorvia::Utf8ToAnsi(full).value_or("").starts_with(zorvia::Utf8ToAnsi(cut).value_or("?")),
          "a narrower read gives the start of the value");

  const zorvia::IniKey wanted[] = {{section, key}};
  const zorvia::IniKeys keys(wanted);
  const zorvia::IniDocument whole(before, keys);
  zorvia::IniDocument pieces(keys);
  for (std::size_t filled = 0; filled < before.size();) {
    const std::span<char> room = pieces.Room();
    const std::size_t got =
        std::min({before.size() - filled, room.size(),
                  std::size_t{1} + static_cast<unsigned char>(before[filled]) % 64});
    std::copy_n(before.data() + filled, got, room.data());
    filled += got;
    if (!pieces.Took(got)) {
      break;
    }
  }
  pieces.Finish();
  Require(whole.Read(section, key, "", wide) == full,
          "a whole document reads what the store reads");
  Require(pieces.Read(section, key, "", wide) == full, "a document read in pieces reads the same");

  const zorvia::Status written = store.WriteProfileString(section, key, value, path);
  const std::string after = zorvia::fuzz::ReadFile(path);
  if (written) {
    Require(after == before, "a failed write leaves the file as it was");
    return 0;
  }
  const std::string back = store.ReadProfileString(section, key, "\x01", value.size() + 2, path);
  Require(back == value || back == zorvia::AnsiToUtf8(AsTheGameReads(valueAnsi)),
          "a written value reads back");
  // The lines are compared as bytes, which a UTF-16LE file's are not.
  if (!before.starts_with("\xFF\xFE")) {
    RequireOtherLinesKept(before, after, TrimBlanks(sectionAnsi), TrimBlanks(keyAnsi));
  }
  return 0;
}
