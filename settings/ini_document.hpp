#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/byte_buffer.hpp"
#include "settings/ini_keys.hpp"

namespace zorvia {

// The content of one INI file, parsed once, with writes applied in memory.
//
// Reads follow the rules of the Windows private-profile functions the game uses. A write follows
// the rules of a single write to the file: it changes the value of the key's entry in place, or
// adds a line after the section's last entry, or adds the section at the end of the file. After
// any sequence of writes, `Render` gives byte for byte the file that the same writes made one at
// a time would leave, built in one pass over the original bytes.
//
// The one pass that opens the document looks up only the keys it is opened for; those are the
// only keys it reads and writes. That keeps a large file (of which the editor knows a few dozen
// entries) cheap: whole sections it does not ask for are skipped at the speed of a memory search.
//
// A file that starts with the UTF-16LE byte-order mark is read and written as UTF-16LE; every
// other file is ANSI code page bytes (a UTF-8 byte-order mark is kept and skipped).
class IniDocument {
 public:
  // `bytes`: the file's content, empty for a missing file.
  IniDocument(ByteBuffer bytes, std::span<const IniKey> keys);
  IniDocument(ByteBuffer bytes, const IniKeys& keys);
  // The same on a copy of `bytes`.
  IniDocument(std::string_view bytes, std::span<const IniKey> keys);
  IniDocument(std::string_view bytes, const IniKeys& keys);

  // A document that keeps only the values of `keys`, read from the file a piece at a time into
  // one buffer that is used again for each piece, so that a load takes the same memory for a file
  // of any size. For reading only: its writes are refused. The next bytes of the file go into
  // Room; Took tells how many did and gives whether more are wanted (the rest of the file cannot
  // change what is read once every section asked for has ended); Finish ends the file. A UTF-16LE
  // file is kept whole until Finish, which reads it in its 8-bit form. `keys` must outlive it.
  explicit IniDocument(const IniKeys& keys);
  [[nodiscard]] std::span<char> Room();
  [[nodiscard]] bool Took(std::size_t got);
  void Finish();

  // The value of `key` in `section` as the game reads it, or `defaultValue` when the section or
  // the key is absent; cut to its first `capacity - 1` characters. `exactly`, when given, tells
  // whether the value is the one the file stores, character for character, when nothing cuts it:
  // false for text the editor's UTF-8 cannot hold (a lone UTF-16 surrogate half, which reads as
  // U+FFFD); true when the key is absent.
  [[nodiscard]] std::string Read(std::string_view section, std::string_view key,
                                 std::string_view defaultValue, std::size_t capacity,
                                 bool* exactly = nullptr) const;

  // Why `value` cannot stand in this file (a line break, a NUL, a character its encoding lacks),
  // or nothing.
  [[nodiscard]] std::optional<std::string> WhyUnwritable(std::string_view value) const;

  // Sets `key` in `section` to `value`, character for character. Refuses (changing nothing) a
  // name that would break the file or a value it cannot hold, and says why.
  [[nodiscard]] std::optional<std::string> Write(std::string_view section, std::string_view key,
                                                 std::string_view value);

  // Whether the writes so far change any byte of the file.
  [[nodiscard]] bool Changed() const;

  // The file's bytes with every write applied, as pieces to be written one after the other: the
  // unchanged stretches of the original bytes where they lie and the new text between them, so
  // that saving a large file copies none of it. The pieces point into the document and, where the
  // file is made afresh as a whole (a UTF-16LE file), into `storage`; they stay good while both
  // live and the document is not written to again.
  [[nodiscard]] std::vector<std::string_view> Pieces(std::string& storage) const;

  // The same bytes in one string.
  [[nodiscard]] std::string Render() const;

 private:
  // What the file holds for a section or key of the table, at the same index.
  struct SectionState {
    bool inFile = false;             // its first header was found
    std::size_t anchor = 0;          // end of its header or of its last entry line
    bool anchorBroken = true;        // that line ends with a line break
    std::vector<std::size_t> added;  // keys added after the anchor, in order
    std::string addedName;           // appended at the end: the name as first written
  };
  struct KeyState {
    bool inFile = false;
    bool added = false;
    std::size_t valueBegin = 0;  // the entry's raw value: after the "=" up to the line break
    std::size_t valueEnd = 0;
    std::optional<std::string> written;  // in the file's encoding
    std::string held;                    // a streamed read's copy of the raw value
    std::string addedName;               // once added: the name as first written
  };

  struct Splice;
  struct Output;

  [[nodiscard]] std::string_view Text() const { return text_.view(); }
  // Where the scan of the lines stands, between the pieces of a read.
  struct ScanState {
    std::size_t pos = 0;
    std::size_t current = std::string_view::npos;  // the section whose lines are read
    std::size_t unfound = 0;                       // sections asked for not found yet
    std::size_t lineStart = 0;                     // where a line may start with nothing before it
  };

  void Settle(std::string_view head);  // the encoding, from the file's first bytes
  void Open(std::shared_ptr<const IniKeyTable> table);
  void Complete(ByteBuffer bytes);
  void Parse(std::string_view text, bool whole);
  [[nodiscard]] std::optional<std::string> Encode(std::string_view utf8) const;
  [[nodiscard]] std::string Decode(std::string_view text) const;
  [[nodiscard]] std::optional<std::size_t> FindKey(std::string_view section,
                                                   std::string_view key) const;
  [[nodiscard]] std::string_view ValueText(const KeyState& state) const;

  // The parts of the new file: the changed values and the lines added after a section's last
  // entry, as splices of the original text in file order; then the sections added at the end.
  [[nodiscard]] std::vector<Splice> Splices() const;
  void PutEntry(Output& out, std::size_t key) const;
  void PutAddedLines(Output& out, const SectionState& section) const;
  void PutAppendedSection(Output& out, std::size_t index) const;

  // Of a streamed read: the keys, the buffer with the bytes not scanned yet at its front, and
  // whether the values are kept as copies (not for a UTF-16LE file, which is kept whole).
  const IniKeys* keySet_ = nullptr;
  ByteBuffer window_;
  std::size_t filled_ = 0;
  bool valuesHeld_ = false;
  bool done_ = false;
  std::shared_ptr<const IniKeyTable> table_;
  ScanState scan_;
  std::vector<SectionState> sections_;
  std::vector<KeyState> keys_;
  bool utf16_ = false;
  std::optional<std::string> unwritableWhy_;  // why no write may change this file at all
  ByteBuffer text_;        // ANSI bytes, or for a UTF-16LE file its text as (WTF-)8-bit units
  std::size_t start_ = 0;  // after a byte-order mark
  std::string_view lineBreak_ = "\r\n";
  std::vector<std::size_t> appended_;  // sections added at the end of the file, in order
  // The key of the last lookup, where the next one is tried first. Lookups change it, so a document
  // is read from one thread at a time.
  mutable std::size_t lastKey_ = std::string_view::npos;
};

}  // namespace zorvia
