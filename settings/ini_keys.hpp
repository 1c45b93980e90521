#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "settings/ini_scan.hpp"

namespace zorvia {

// A section and key a document is opened for. Names are UTF-8.
struct IniKey {
  std::string_view section;
  std::string_view key;
};

struct IniKeyTable;
class IniDocument;

// The names documents are opened for, matched and grouped once for either encoding of the file.
// A pass that opens documents again and again for the same names (every load and save) makes
// them once and shares them. Each encoding's table is made when a document first needs it, so a
// process that opens only ANSI files never makes the other. The names are kept as views: they
// must outlive the key set.
class IniKeys {
 public:
  explicit IniKeys(std::span<const IniKey> keys);

 private:
  friend class IniDocument;
  [[nodiscard]] std::shared_ptr<const IniKeyTable> Ansi() const;
  [[nodiscard]] std::shared_ptr<const IniKeyTable> Utf16() const;

  std::vector<IniKey> keys_;
  mutable std::once_flag ansiOnce_;
  mutable std::once_flag utf16Once_;
  mutable std::shared_ptr<const IniKeyTable> ansi_;
  mutable std::shared_ptr<const IniKeyTable> utf16_;
};

namespace ini {

// A name as the file would hold it, or nothing when the file's encoding lacks one of its
// characters. One for ANSI files and one for UTF-16LE files; a table is made for one of them.
using NameEncoding = std::optional<std::string> (*)(std::string_view utf8);

// A name as it is compared with the stored ones. ASCII names (all of the game's) are the same in
// every encoding and need no conversion; a name the encoding lacks matches only a stored name of
// the same bytes.
struct Needle {
  std::string_view bytes;  // in the file's encoding where it has one
  bool exact = false;
  std::uint32_t hash = 0;
  std::string storage;  // the encoded form, when it differs from the name

  Needle(std::string_view name, NameEncoding encode);
  Needle(const Needle&) = delete;
  Needle& operator=(const Needle&) = delete;
  Needle(Needle&&) = delete;
  Needle& operator=(Needle&&) = delete;
  ~Needle() = default;

  [[nodiscard]] bool Matches(std::string_view stored, std::uint32_t storedHash) const;
};

}  // namespace ini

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
  ini::NameEncoding encode;
  std::vector<Section> sections;
  std::vector<Key> keys;
  // The first bytes, ASCII letters in lower case, that a header of a section of the table can
  // start its name with ("]" for an empty name), so that the headers of other sections are passed
  // over at the first byte of their names.
  std::bitset<256> firstBytes;

  // Whether a header whose name starts with `c` (after blanks) may name a section of the table.
  [[nodiscard]] bool MayStartName(char c) const {
    return firstBytes.test(static_cast<unsigned char>(ini::FoldByte(c)));
  }

  IniKeyTable(std::span<const IniKey> wanted, ini::NameEncoding encoding);

  // The index of a section or of a key within its section; names are matched as the file's
  // reader matches them, with blanks around them ignored.
  [[nodiscard]] std::optional<std::size_t> FindSection(std::string_view name) const;
  [[nodiscard]] std::optional<std::size_t> FindKey(std::size_t section,
                                                   std::string_view name) const;

 private:
  [[nodiscard]] std::optional<std::size_t> FindSection(const ini::Needle& name) const;
  [[nodiscard]] std::optional<std::size_t> FindKey(std::size_t section,
                                                   const ini::Needle& name) const;
};

}  // namespace zorvia
