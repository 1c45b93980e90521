/*
 * Holds the two implementations to each other, so a table row gives inputs and no expected value:
 * the answer of the Windows function is the expectation. A read row becomes one scratch file, read
 * by both sides at the same path. A write row becomes two files with the same starting bytes, one
 * changed by ProfileStore and one by Windows, and then both readers are run over both files. The
 * wrappers bring results to ANSI bytes before they are compared, in escaped form.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_encoding.hpp"
#include "settings/profile_store.hpp"
#include "test_support.hpp"
#include "windows_support.hpp"

// ProfileStore against the system's own GetPrivateProfileStringA and WritePrivateProfileStringA,
// which the game uses on its file: over one table of files, both must read the same values, and
// a value written by either must read back the same through both.
//
// Names and values in the table are ANSI bytes, as the Windows functions take them; ProfileStore
// takes and gives UTF-8, converted here.

namespace zorvia {
namespace {

using namespace std::string_view_literals;
using testing::ReadBytes;
using testing::RunningUnderWine;
using testing::WriteBytes;

// A file's bytes in a table row; kNoFile stands for a file that does not exist.
constexpr std::string_view kNoFile = "(no file)";

// The bytes of an ASCII text in UTF-16LE with its byte-order mark.
std::string Utf16Le(std::string_view ascii) {
  // An ASCII character keeps its code as the low byte and gets a zero high byte after it: "[s"
  // becomes FF FE 5B 00 73 00. Text beyond ASCII would come out wrong here.
  std::string bytes = "\xFF\xFE";
  for (const char c : ascii) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

// The tables below hold views into this string and the ones after it, so they must be defined
// before the tables and live as long as the tests run.
const std::string kUtf16File = Utf16Le("[s]\r\nk=v w\r\nj=2\r\n");
// A second byte-order mark right after the first, before a section header.
const std::string kUtf16TwoMarks = "\xFF\xFE" + Utf16Le("[display]\r\nwidth=1\r\n");

// Every byte from 0x80 to 0xFF.
std::string HighBytes() {
  std::string bytes;
  // The counter is an int because an unsigned char would wrap from 0xFF to 0 and the loop would
  // not end.
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    bytes += static_cast<char>(byte);
  }
  return bytes;
}

// Defined ahead of the two file texts built from it, since strings at namespace scope are
// initialised in the order they stand.
const std::string kHighBytes = HighBytes();
const std::string kHighBytesFile = "[s]\r\nk=" + kHighBytes + "\r\n";
const std::string kHighBytesThenEntry = kHighBytesFile + "j=1\r\n";

// The value the Windows function reads, up to the first NUL of its buffer of `capacity`.
std::string WindowsRead(std::string_view section, std::string_view key,
                        std::string_view defaultValue, std::size_t capacity,
                        const std::string& path) {
  // The arguments are views, which need not end in a NUL, so they are copied into strings for the
  // call; the temporaries last until it returns. With a capacity of 1 there is room for the
  // closing NUL alone, and the result is empty.
  std::string buffer(capacity, '\0');
  GetPrivateProfileStringA(std::string(section).c_str(), std::string(key).c_str(),
                           std::string(defaultValue).c_str(), buffer.data(),
                           static_cast<DWORD>(capacity), path.c_str());
  // Cuts off the unused rest of the buffer. If no NUL is found, find gives npos and the whole
  // buffer is returned.
  return buffer.substr(0, buffer.find('\0'));
}

// ProfileStore's read, in ANSI bytes like the Windows function's.
std::string StoreRead(std::string_view section, std::string_view key, std::string_view defaultValue,
                      std::size_t capacity, const std::string& path) {
  // A new ProfileStore for each read, so nothing kept in the object by an earlier call can supply
  // the answer.
  const std::string utf8 = ProfileStore().ReadProfileString(
      AnsiToUtf8(section), AnsiToUtf8(key), AnsiToUtf8(defaultValue), capacity, path);
  // A result with no ANSI form becomes a marked text holding the UTF-8, so that it turns up in the
  // failed comparison instead of an empty optional being read.
  return Utf8ToAnsi(utf8).value_or("(not ANSI: " + utf8 + ")");
}

void WindowsWrite(std::string_view section, std::string_view key, std::string_view value,
                  const std::string& path) {
  // The write test looks at this file with ReadBytes too, not just through the Windows functions,
  // so the change has to be in the file when this returns; hence the second call.
  WritePrivateProfileStringA(std::string(section).c_str(), std::string(key).c_str(),
                             std::string(value).c_str(), path.c_str());
  // Writes out whatever the system keeps of the file in its cache.
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());
}

// Shows control characters and bytes from 0x80 up, in failure output.
std::string Shown(std::string_view bytes) {
  std::string shown;
  for (const char c : bytes) {
    // Where char is signed, a byte such as 0xE9 is negative: it would pass for a control character
    // and index kDigits below its start.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F) {
      constexpr std::string_view kDigits = "0123456789ABCDEF";
      shown += "\\x";
      // High digit first: 0xE9 gives 14 and 9, shown as \xE9.
      shown += kDigits[byte / 16];
      shown += kDigits[byte % 16];
    } else {
      shown += c;
    }
  }
  return shown;
}

// Makes the row's name the last part of the test's name. GoogleTest needs these to be unique
// within a suite and made of letters, digits and underscores, which binds the names in both
// tables.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& param) {
  return param.param.name;
}

// GoogleTest builds a new fixture object for each test, so each row has a scratch folder object of
// its own, and both suites can use fixed file names.
class AgreementTest : public ::testing::Test {
 protected:
  // A file of the case in the scratch folder, or the path of a missing one.
  [[nodiscard]] std::string Prepare(const std::string& name, std::string_view bytes) const {
    const std::string path = dir_.File(name);
    // The marker is compared by content, so an empty view is not a missing file: it still goes to
    // WriteBytes.
    if (bytes != kNoFile) {
      WriteBytes(path, bytes);
    }
    return path;
  }

  testing::ScratchDir dir_;
};

// --- Reading ------------------------------------------------------------------------------------

struct ReadCase {
  const char* name;
  std::string_view file;
  std::string_view section;
  std::string_view key;
  // Buffer size in bytes, with the closing NUL counted: of the value 12345, a capacity of 5 leaves
  // room for 1234.
  std::size_t capacity = 100;
  // A word that stands in none of the files, so a fallback to the default can't be mistaken for a
  // value that was read.
  std::string_view defaultValue = "strange";
  const char* wine = nullptr;  // how Wine differs from Windows here; the case is skipped there
};

// Rows fill the fields by position, so one that gives a Wine note must also spell out the capacity
// and the default. In a new row, a hex escape followed by a hex digit would swallow it; split the
// literal there. A temporary string must not be used as file text, as the row would keep a view of
// freed memory.
const ReadCase kReadCases[] = {
    {"Blanks", "[s]\r\n  k  =  v  w  \r\n", "s", "k"},
    {"BlanksAroundSectionName", " [ s ] \r\nk=1\r\n", "s", "k"},
    {"Tabs", "[s]\r\n\tk\t=\tv\tw\t\r\n", "s", "k"},
    {"VerticalTabs", "[s]\r\nk=\v7\v\r\n", "s", "k"},
    {"DoubleQuotes", "[s]\r\nk= \"a b\" \r\n", "s", "k"},
    {"SingleQuotes", "[s]\r\nk='a'\r\n", "s", "k"},
    {"DoubledQuotes", "[s]\r\nk=\"\"a\"\"\r\n", "s", "k"},
    {"MismatchedQuotes", "[s]\r\nk=\"a'\r\n", "s", "k"},
    {"LoneQuote", "[s]\r\nk=\"\r\n", "s", "k"},
    {"CommentedEntry", "[s]\r\n;k=1\r\nk=2\r\n", "s", "k"},
    {"CommentOnly", "[s]\r\n;k=1\r\n", "s", "k"},
    {"SemicolonInValue", "[s]\r\nk=1 ; note\r\n", "s", "k"},
    {"LineWithoutEquals", "[s]\r\nk\r\nk=3\r\n", "s", "k", 100, "strange",
     "Wine takes a line without \"=\" for the key with no value, and answers the default"},
    {"EmptyValue", "[s]\r\nk=\r\n", "s", "k"},
    {"DuplicateKeys", "[s]\r\nk=1\r\nk=2\r\n", "s", "k"},
    {"DuplicateSections", "[s]\r\nk=1\r\n[s]\r\nk=2\r\n", "s", "k"},
    {"KeyOnlyInLaterDuplicateSection", "[s]\r\n[t]\r\n[S]\r\nk=2\r\n", "s", "k"},
    {"LetterCase", "[Active Skill Layer]\r\nPickpocket=5\r\n", "active skill layer", "PICKPOCKET"},
    {"EntryBeforeAnyHeader", "k=1\r\n[s]\r\n", "s", "k"},
    {"LfLineBreaks", "[s]\nj=1\nk=2\n", "s", "k"},
    {"LoneCrLineBreaks", "[s]\rj=1\rk=2\r", "s", "k"},
    {"LoneCrEndsTheValue", "[s]\r\nk=1\rj=2\r\n", "s", "k"},
    {"LastLineWithoutLineBreak", "[s]\r\nk=abc", "s", "k"},
    {"MissingFile", kNoFile, "s", "k"},
    {"MissingSection", "[t]\r\nk=1\r\n", "s", "k"},
    {"MissingKey", "[s]\r\nj=1\r\n", "s", "k"},
    {"DefaultWithTrailingBlanks", "[s]\r\n", "s", "k", 100, "0  "},
    {"Utf8ByteOrderMark", "\xEF\xBB\xBF[s]\r\nk=1\r\n", "s", "k"},
    {"Utf8ByteOrderMarkWithUtf8Text", "\xEF\xBB\xBF[s]\r\nk=caf\xC3\xA9\r\n", "s", "k", 100,
     "strange", "Wine reads a file with a UTF-8 byte-order mark as UTF-8"},
    {"Utf16ByteOrderMark", kUtf16File, "s", "k"},
    {"Utf16TwoByteOrderMarks", kUtf16TwoMarks, "display", "width"},
    {"BytesFrom80ToFF", kHighBytesFile, "s", "k"},
    {"CapacityOne", "[s]\r\nk=12345\r\n", "s", "k", 1},
    {"CapacityTwo", "[s]\r\nk=12345\r\n", "s", "k", 2},
    {"CapacityFive", "[s]\r\nk=12345\r\n", "s", "k", 5},
    {"CapacityFiveOfADefault", "[s]\r\n", "s", "k", 5},
    {"CapacityTwoOfBlankAndDigit", "[s]\r\nk= 1\r\n", "s", "k", 2},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReadCase. Without it, a parameter is printed as the raw bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class ReadAgreementTest : public AgreementTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadAgreementTest, ReadsTheSameValue) {
  const ReadCase& c = GetParam();
  // GTEST_SKIP returns from the test body, so no file is made for a skipped row.
  if (c.wine != nullptr && RunningUnderWine()) {
    GTEST_SKIP() << "Wine differs from Windows here: " << c.wine;
  }
  const std::string path = Prepare("zorvia.ini", c.file);
  const std::string windows = WindowsRead(c.section, c.key, c.defaultValue, c.capacity, path);
  const std::string store = StoreRead(c.section, c.key, c.defaultValue, c.capacity, path);
  EXPECT_EQ(Shown(store), Shown(windows));
}

// A row can be run alone by its full name, such as
// Cases/ReadAgreementTest.ReadsTheSameValue/Blanks.
INSTANTIATE_TEST_SUITE_P(Cases, ReadAgreementTest, ::testing::ValuesIn(kReadCases),
                         CaseName<ReadCase>);

// --- Writing ------------------------------------------------------------------------------------

struct Entry {
  std::string_view section;
  std::string_view key;
};

struct WriteCase {
  const char* name;
  // The starting bytes of both files; kNoFile makes both writers start without one.
  std::string_view before;
  Entry entry;
  std::string_view value;
  std::vector<Entry> others;     // entries the write must leave as they were
  // Reading back can't show everything: blanks around a value are dropped on reading, so "k= 1"
  // and "k=1" give the same answer. Rows where the exact bytes matter name them here; empty means
  // no such check.
  std::string_view inFile = "";  // bytes both files must hold afterwards
  const char* wine = nullptr;    // how Wine differs from Windows here; the case is skipped there
};

// Where a row lists others, a writer that puts the value in the right place but damages a
// neighbour still fails. In LetterCase, for example, Stealth must still read alike after
// pickpocket is changed.
const WriteCase kWriteCases[] = {
    {"LeadingBlankIsWritten",
     "[s]\r\nk=0\r\n",
     {"s", "k"},
     " 1",
     {},
     "k= 1\r\n",
     "Wine drops the blanks at the start of a value it writes"},
    {"BlanksAndTabsInValue", "[s]\r\nk=0\r\n", {"s", "k"}, "a \t b  ", {}},
    {"VerticalTabInValue", "[s]\r\nk=0\r\n", {"s", "k"}, "\v1", {}},
    {"QuotedValue", "[s]\r\nk=0\r\n", {"s", "k"}, "\"a b\"", {}},
    {"OtherLinesKeptAsTheyWere",
     "; the game's\r\n[s]\r\n  j  =  x  \r\nk=0\r\n\r\n[t]\r\nx=1\r\n",
     {"s", "k"},
     "2",
     {{"s", "j"}, {"t", "x"}},
     "; the game's\r\n[s]\r\n  j  =  x  \r\n",
     "Wine rewrites the whole file, without the blanks around names and values"},
    {"CommentedEntryStays", "[s]\r\n;k=1\r\n", {"s", "k"}, "2", {}, ";k=1\r\n"},
    {"FirstOfDuplicateKeys", "[s]\r\nk=1\r\nk=2\r\n", {"s", "k"}, "9", {}},
    {"DuplicateSections", "[s]\r\na=1\r\n[t]\r\n[S]\r\nk=2\r\n", {"s", "k"}, "9", {{"s", "a"}}},
    {"LetterCase",
     "[Active Skill Layer]\r\nPickpocket=5\r\nStealth=4\r\n",
     {"active skill layer", "pickpocket"},
     "7",
     {{"Active Skill Layer", "Stealth"}}},
    {"LfLineBreaks", "[s]\nj=1\nk=2\n", {"s", "k"}, "3", {{"s", "j"}}},
    {"LoneCrLineBreaks", "[s]\rj=1\rk=2\r", {"s", "k"}, "3", {{"s", "j"}}},
    {"MissingFile", kNoFile, {"Eye Candy", "fading"}, " 1", {}},
    {"MissingSection", "[t]\r\nx=1\r\n", {"s", "k"}, "2", {{"t", "x"}}},
    {"MissingKey", "[s]\r\nj=1\r\n[t]\r\nk=3\r\n", {"s", "k"}, "2", {{"s", "j"}, {"t", "k"}}},
    {"Utf8ByteOrderMark", "\xEF\xBB\xBF[s]\r\nk=1\r\nj=2\r\n", {"s", "k"}, "3", {{"s", "j"}}},
    {"Utf16ByteOrderMark", kUtf16File, {"s", "k"}, "3", {{"s", "j"}}},
    {"Utf16TwoByteOrderMarks", kUtf16TwoMarks, {"display", "width"}, "2", {}},
    {"Utf16TwoByteOrderMarksOnly", "\xFF\xFE\xFF\xFE", {"display", "width"}, "2", {}},
    {"BytesFrom80ToFF", "[s]\r\nk=0\r\nj=2\r\n", {"s", "k"}, kHighBytes, {{"s", "j"}}},
    {"BytesFrom80ToFFElsewhere", kHighBytesThenEntry, {"s", "j"}, "2", {{"s", "k"}}},
};

void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.name; }

class WriteAgreementTest : public AgreementTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WriteAgreementTest, ReadsBackTheSameValues) {
  const WriteCase& c = GetParam();
  if (c.wine != nullptr && RunningUnderWine()) {
    GTEST_SKIP() << "Wine differs from Windows here: " << c.wine;
  }
  // Two files from the same bytes, so neither writer sees what the other did.
  const std::string byStore = Prepare("store.ini", c.before);
  const std::string byWindows = Prepare("windows.ini", c.before);
  const Status written = ProfileStore().WriteProfileString(
      AnsiToUtf8(c.entry.section), AnsiToUtf8(c.entry.key), AnsiToUtf8(c.value), byStore);
  // Status is set when the write failed. The assertion ends the test there, as the comparisons
  // below would mean nothing without the write.
  ASSERT_FALSE(written) << written->Describe();
  WindowsWrite(c.entry.section, c.entry.key, c.value, byWindows);

  // The written entry goes first, then the ones that had to stay, and they share the same checks.
  std::vector<Entry> entries = {c.entry};
  entries.insert(entries.end(), c.others.begin(), c.others.end());
  for (const Entry& e : entries) {
    SCOPED_TRACE(std::string(e.section) + "/" + std::string(e.key));
    // Windows reading its own file sets the expectation; the other three pairings of reader and
    // file are compared with it. They use EXPECT, so one run reports every pairing that disagrees.
    const std::string expected = WindowsRead(e.section, e.key, "strange", 100, byWindows);
    EXPECT_EQ(Shown(StoreRead(e.section, e.key, "strange", 100, byWindows)), Shown(expected))
        << "ProfileStore reading the file Windows wrote";
    EXPECT_EQ(Shown(WindowsRead(e.section, e.key, "strange", 100, byStore)), Shown(expected))
        << "Windows reading the file ProfileStore wrote";
    EXPECT_EQ(Shown(StoreRead(e.section, e.key, "strange", 100, byStore)), Shown(expected))
        << "ProfileStore reading the file it wrote";
  }
  if (!c.inFile.empty()) {
    // The bytes may stand anywhere in the file but must be unbroken. The Windows file is checked
    // as well, which shows that the row's claim holds for the real function.
    EXPECT_NE(ReadBytes(byWindows).find(c.inFile), std::string::npos)
        << Shown(ReadBytes(byWindows));
    EXPECT_NE(ReadBytes(byStore).find(c.inFile), std::string::npos) << Shown(ReadBytes(byStore));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteAgreementTest, ::testing::ValuesIn(kWriteCases),
                         CaseName<WriteCase>);

}  // namespace
}  // namespace zorvia
