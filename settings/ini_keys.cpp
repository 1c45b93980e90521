/*
 * Turns the requested section and key pairs into lookup tables whose names are already in a file's
 * encoding. IniKeys builds a table on first request and hands out shared ownership of it. The
 * IniKeyTable constructor passes each name through a Needle, drops repeats and lays the keys out
 * by section. Later lookups try the exact bytes first, then build a Needle and compare hash and
 * folded name.
 */
#include "settings/ini_keys.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

#include "settings/ini_encoding.hpp"
#include "settings/ini_scan.hpp"

namespace zorvia {
namespace ini {

Needle::Needle(std::string_view name, NameEncoding encode) {
  bool ascii = false;
  hash = FoldedHash(name, &ascii);
  bytes = name;
  if (!ascii) {
    if (auto encoded = encode(name)) {
      // `bytes` now views this object's own `storage`, so a copied or moved Needle would point
      // into the old one.
      storage = std::move(*encoded);
      bytes = storage;
      hash = FoldedHash(bytes);
    } else {
      // The hash stays that of the unencoded name, which is also what `bytes` still views.
      exact = true;
    }
  }
}

bool Needle::Matches(std::string_view stored, std::uint32_t storedHash) const {
  // The hash rejects most names cheaply; equal hashes prove nothing, so the bytes decide.
  return storedHash == hash && (exact ? stored == bytes : SameName(stored, bytes));
}

}  // namespace ini

IniKeys::IniKeys(std::span<const IniKey> keys) : keys_(keys.begin(), keys.end()) {}

std::shared_ptr<const IniKeyTable> IniKeys::Ansi() const {
  // Threads asking at once wait for a single build; if it throws, the flag stays unset and the
  // next call tries again.
  std::call_once(ansiOnce_,
                 [this] { ansi_ = std::make_shared<const IniKeyTable>(keys_, ini::EncodeAnsi); });
  return ansi_;
}

std::shared_ptr<const IniKeyTable> IniKeys::Utf16() const {
  std::call_once(utf16Once_,
                 [this] { utf16_ = std::make_shared<const IniKeyTable>(keys_, ini::EncodeUtf16); });
  return utf16_;
}

IniKeyTable::IniKeyTable(std::span<const IniKey> wanted, ini::NameEncoding encoding)
    : encode(encoding) {
  std::vector<std::vector<Key>> grouped;
  for (const IniKey& one : wanted) {
    const ini::Needle section(ini::TrimBlanks(one.section), encode);
    const auto found = FindSection(section);
    // For a new section this is the slot the push below fills; `grouped` grows in step, so one
    // index serves both.
    std::size_t index = found.value_or(sections.size());
    if (!found) {
      sections.push_back({std::string(section.bytes), section.hash, !section.exact, 0, 0});
      grouped.emplace_back();
    }
    const ini::Needle key(ini::TrimBlanks(one.key), encode);
    auto& keysOfSection = grouped[index];
    // A repeated key, even in other letter case, is dropped and the first spelling stays.
    if (std::none_of(keysOfSection.begin(), keysOfSection.end(),
                     [&](const Key& k) { return key.Matches(k.name, k.hash); })) {
      keysOfSection.push_back({std::string(key.bytes), key.hash, index});
    }
  }
  for (const Section& section : sections) {
    if (section.storable) {
      firstBytes.set(static_cast<unsigned char>(
          section.name.empty() ? ']' : ini::FoldByte(section.name.front())));
    }
  }
  keys.reserve(wanted.size());
  // Pairs A/x, B/y, A/z give keys x, z, y: A spans 0 to 2 and B 2 to 3, ends excluded.
  for (std::size_t i = 0; i < sections.size(); ++i) {
    sections[i].firstKey = keys.size();
    std::move(grouped[i].begin(), grouped[i].end(), std::back_inserter(keys));
    sections[i].endKey = keys.size();
  }
}

// A name asked for is almost always the very bytes the table was made from. An ASCII name stands
// for itself in every encoding, and no two names of the table match each other, so a name of the
// same bytes is the one match, found without folding or hashing.
std::optional<std::size_t> IniKeyTable::FindSection(std::string_view name) const {
  name = ini::TrimBlanks(name);
  if (ini::IsAscii(name)) {
    for (std::size_t i = 0; i < sections.size(); ++i) {
      if (sections[i].name == name) {
        return i;
      }
    }
  }
  // Reached by a name in other letter case, a non-ASCII name or one not in the table.
  return FindSection(ini::Needle(name, encode));
}

std::optional<std::size_t> IniKeyTable::FindKey(std::size_t section, std::string_view name) const {
  name = ini::TrimBlanks(name);
  if (ini::IsAscii(name)) {
    for (std::size_t i = sections[section].firstKey; i < sections[section].endKey; ++i) {
      if (keys[i].name == name) {
        return i;
      }
    }
  }
  return FindKey(section, ini::Needle(name, encode));
}

std::optional<std::size_t> IniKeyTable::FindSection(const ini::Needle& name) const {
  for (std::size_t i = 0; i < sections.size(); ++i) {
    if (name.Matches(sections[i].name, sections[i].hash)) {
      return i;
    }
  }
  return std::nullopt;
}

std::optional<std::size_t> IniKeyTable::FindKey(std::size_t section,
                                                const ini::Needle& name) const {
  // The result is a position in the whole of `keys`, not counted from the section's first key;
  // `section` must be a valid index, since it is not checked.
  for (std::size_t i = sections[section].firstKey; i < sections[section].endKey; ++i) {
    if (name.Matches(keys[i].name, keys[i].hash)) {
      return i;
    }
  }
  return std::nullopt;
}

}  // namespace zorvia
