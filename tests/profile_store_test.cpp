/*
 * Pins how ProfileStore reads and writes single entries of an ini file, using real files in a
 * scratch folder. A typical test puts raw bytes in the file, makes one call and compares either
 * the returned UTF-8 text or the bytes left on disk; tables of cases cover the reading rules, the
 * writing rules and the refused names and values. A read answers a missing or unreadable file with
 * the default, while a write returns a Status that is empty on success and otherwise tells what
 * failed, where and why. Tests that need POSIX links or permission bits are compiled only off
 * Windows.
 */
#include "settings/profile_store.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "test_support.hpp"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace zorvia {
namespace {

namespace fs = std::filesystem;
using namespace std::string_view_literals;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

// Seven characters long, so that a small capacity visibly cuts it: a capacity of 5 leaves "stra".
constexpr std::string_view kDefault = "strange";

#ifndef _WIN32
// Root passes over permission bits, so a test that relies on them to make a write fail has to skip
// itself under that user.
bool RunningAsRoot() { return ::geteuid() == 0; }
#endif

// Table cases are named, in test names and in failure output, by their `name`.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& param) {
  // GoogleTest builds the test's name from this, so a row's name may hold only letters, digits and
  // underscores and must be unique within its table.
  return param.param.name;
}

// GoogleTest makes a new fixture for each test and each table row, so every one starts with its
// own folder, in which the settings file does not exist until the test creates it.
class ProfileStoreTest : public ::testing::Test {
 protected:
  // The capacity counts one place more than the characters that can come back, as for a C string
  // with its terminator: 100 allows 99.
  [[nodiscard]] std::string Read(std::string_view section, std::string_view key,
                                 std::size_t capacity = 100) const {
    return store_.ReadProfileString(section, key, kDefault, capacity, ini_);
  }
  void Write(std::string_view section, std::string_view key, std::string_view value) const {
    // An empty Status means success. The ASSERT below returns only from this helper, so after a
    // failed write the calling test still runs on to its own checks.
    const Status status = store_.WriteProfileString(section, key, value, ini_);
    ASSERT_FALSE(status) << status->Describe();
  }
  // The names in the scratch folder, to show that no temporary file is left behind.
  [[nodiscard]] std::vector<std::string> Names() const {
    // The order of a directory_iterator is unspecified. The tests here expect a single name; one
    // that expects several would have to sort them first.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  // Must stay above ini_, whose initializer calls dir_.File: members are initialised in the order
  // they are declared.
  ScratchDir dir_;
  std::string ini_ = dir_.File("zorvia.ini");
  ProfileStore store_;
};

// --- Reading ------------------------------------------------------------------------------------

struct ReadCase {
  const char* name;
  // A string_view rather than a C string, so that a case can hold a NUL byte in the middle.
  std::string_view file;
  std::string_view section;
  std::string_view key;
  std::size_t capacity;
  // In UTF-8, although the file's own bytes are read as Windows-1252: the byte E9 in a file is
  // expected here as C3 A9.
  std::string_view expected;
};

// The reader trims blanks and tabs around a value, then takes off one pair of matching quotes, so
// ""x"" keeps its inner pair. The capacity is counted in characters: three E9 bytes read with a
// capacity of 3 give two characters, which are four bytes of UTF-8. Only the first section of a
// given name is searched, even when the key stands in a later one.
const ReadCase kReadCases[] = {
    {"CapacityFiveGivesFourCharacters", "[s]\nk=12345\n", "s", "k", 5, "1234"},
    {"CapacityTwoGivesOneCharacter", "[s]\nk=12345\n", "s", "k", 2, "1"},
    {"CapacityOneGivesNothing", "[s]\nk=12345\n", "s", "k", 1, ""},
    {"DefaultIsCutToo", "[s]\n", "s", "k", 5, "stra"},
    {"BlanksAndTabsAroundNamesAndValue", "[s]\n \t k \t= \t 7 \t\n", "s", "k", 100, "7"},
    {"BlanksInsideKeyAndValueStay", "[s]\nanimal taming = a  b \n", "s", "animal taming", 100,
     "a  b"},
    {"DoubleQuotesRemoved", "[s]\nk= \"a b\" \n", "s", "k", 100, "a b"},
    {"SingleQuotesRemoved", "[s]\nk='x'\n", "s", "k", 100, "x"},
    {"OnlyOnePairOfQuotesRemoved", "[s]\nk=\"\"x\"\"\n", "s", "k", 100, "\"x\""},
    {"MismatchedQuotesKept", "[s]\nk=\"x'\n", "s", "k", 100, "\"x'"},
    {"LoneQuoteKept", "[s]\nk=\"\n", "s", "k", 100, "\""},
    {"SemicolonInValueIsPartOfIt", "[s]\nk=1 ; note\n", "s", "k", 100, "1 ; note"},
    {"HashInValueIsPartOfIt", "[s]\nk=#1\n", "s", "k", 100, "#1"},
    {"EqualsInValueIsPartOfIt", "[s]\nk=a=b\n", "s", "k", 100, "a=b"},
    {"CommentedEntryIsSkipped", "[s]\n  ;k=1\nk=2\n", "s", "k", 100, "2"},
    {"CommentedEntryOnlyGivesDefault", "[s]\n;k=1\n", "s", "k", 100, "strange"},
    {"LineWithoutEqualsIsNoEntry", "[s]\nk\nk=3\n", "s", "k", 100, "3"},
    {"LineWithoutEqualsOnlyGivesDefault", "[s]\nk 1\n", "s", "k", 100, "strange"},
    {"FirstOfDuplicateKeys", "[s]\nk=1\nk=2\n", "s", "k", 100, "1"},
    {"FirstOfDuplicateSections", "[s]\nk=1\n[s]\nk=2\n", "s", "k", 100, "1"},
    {"LaterDuplicateSectionIsNotRead", "[s]\n[t]\n[S]\nk=2\n", "s", "k", 100, "strange"},
    {"SectionAndKeyIgnoreCase", "[Active Skill Layer]\nPickpocket=5\n", "active skill layer",
     "pickpocket", 100, "5"},
    {"ByteOrderMarkDoesNotHideFirstSection", "\xEF\xBB\xBF[s]\r\nk=1\r\n", "s", "k", 100, "1"},
    {"EntriesBeforeAnyHeaderBelongToNoSection", "k=1\n[s]\n", "s", "k", 100, "strange"},
    {"KeyOfAnotherSectionNotFound", "[t]\nk=1\n[s]\nj=2\n", "s", "k", 100, "strange"},
    {"HeaderWithBlanksAndComment", " [ s ] ; the section\nk=1\n", "s", "k", 100, "1"},
    {"EmptyValueIsEmpty", "[s]\nk=\n", "s", "k", 100, ""},
    {"BlankValueIsEmpty", "[s]\nk=   \n", "s", "k", 100, ""},
    {"CrLfIsNotPartOfValue", "[s]\r\nk=1\r\n", "s", "k", 100, "1"},
    {"LastLineWithoutLineBreak", "[s]\nk=abc", "s", "k", 100, "abc"},
    {"ValueEndsAtNul", "[s]\nk=ab\0cd\n"sv, "s", "k", 100, "ab"},
    {"HighBytesAreWindows1252", "[s]\nk=caf\xE9 \x80\n", "s", "k", 100, "caf\xC3\xA9 \xE2\x82\xAC"},
    {"CapacityCountsCharactersNotUtf8Bytes", "[s]\nk=\xE9\xE9\xE9\n", "s", "k", 3,
     "\xC3\xA9\xC3\xA9"},
    {"LoneCrEndsTheHeaderLine", "[s]\rk=1\r\n", "s", "k", 100, "1"},
    {"LoneCrEndsAnEntryLine", "[s]\r\nk=1\rj=2\r\n", "s", "j", 100, "2"},
    {"LoneCrIsNotPartOfValue", "[s]\r\nk=1\r\r\n", "s", "k", 100, "1"},
    {"VerticalTabsAroundValueTrimmed", "[s]\nk=\v7\v\n", "s", "k", 100, "7"},
    {"VerticalTabBeforeKeyTrimmed", "[s]\n\vk\v=7\n", "s", "k", 100, "7"},
    {"VerticalTabsAroundSectionTrimmed", "\v[\vs\v]\nk=7\n", "s", "k", 100, "7"},
};

// GoogleTest finds this overload through the namespace of ReadCase, so it must stay beside the
// type. Without it a failure would show the raw bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

// The fixture itself takes no parameter, because the plain TEST_F tests share it;
// WithParamInterface adds one for the table.
class ReadTest : public ProfileStoreTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadTest, ReadsValue) {
  const ReadCase& c = GetParam();
  WriteBytes(ini_, c.file);
  EXPECT_EQ(Read(c.section, c.key, c.capacity), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadTest, ::testing::ValuesIn(kReadCases), CaseName<ReadCase>);

// No file exists, so the default comes back each time. Only blanks at its end are dropped: in the
// second case the tab stops the trimming, and the leading blanks stay. In the last case the
// capacity of 10 leaves nine of the ten digits.
TEST_F(ProfileStoreTest, DefaultLosesItsTrailingBlanks) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"ab  ", "ab"}, {"  a b \t ", "  a b \t"}, {"   ", ""}, {"1234567890  ", "123456789"}};
  for (const auto& [defaultValue, expected] : cases) {
    EXPECT_EQ(store_.ReadProfileString("s", "k", defaultValue, 10, ini_), expected) << defaultValue;
  }
}

// A read has no way to report an error, so both an absent file and one that cannot be opened must
// look like a missing entry, with the default cut to the capacity as usual.
TEST_F(ProfileStoreTest, MissingOrUnreadableFileGivesDefault) {
  EXPECT_EQ(Read("s", "k"), kDefault);
  EXPECT_EQ(Read("s", "k", 5), "stra");
  fs::create_directory(ini_);  // a folder where the file should be
  EXPECT_EQ(Read("s", "k"), kDefault);
}

TEST_F(ProfileStoreTest, EveryCallSeesTheFileAsItIsNow) {
  WriteBytes(ini_, "[s]\nk=1\n");
  EXPECT_EQ(Read("s", "k"), "1");
  WriteBytes(ini_, "[s]\nk=2\nother=game\n");  // the game changes the file meanwhile
  EXPECT_EQ(Read("s", "k"), "2");
  // The write has to start from the file's present text. Had the store kept what it saw at the
  // first read, the line other=game would be lost here.
  Write("s", "k", "3");
  EXPECT_EQ(ReadBytes(ini_), "[s]\nk=3\nother=game\n");
}

// --- Writing ------------------------------------------------------------------------------------

struct WriteCase {
  const char* name;
  std::string_view before;
  std::string_view section;
  std::string_view key;
  // Written as given, leading blank included, although a later read trims that blank.
  std::string_view value;
  std::string_view after;
};

// A write keeps the line up to and including its equals sign and replaces the rest up to the line
// break, so " k = old " becomes " k =new". A new key goes after the section's last entry, or right
// after the header if there is none, and a new section goes at the end of the file. Where the file
// has no line break to copy, CRLF is used.
const WriteCase kWriteCases[] = {
    {"ChangesOnlyTheEntryAfterEquals", "; top\n[s]\n k = old \n[t]\nx=1\n", "s", "k", "new",
     "; top\n[s]\n k =new\n[t]\nx=1\n"},
    {"LeadingBlankOfValueIsWritten", "[s]\r\nk=1\r\nj=2\r\n", "s", "k", " 1",
     "[s]\r\nk= 1\r\nj=2\r\n"},
    {"KeepsSpacingAndTabsElsewhere", "[s]\n\ta\t=\t1\t\nk  =  1\n\n", "s", "k", "2",
     "[s]\n\ta\t=\t1\t\nk  =2\n\n"},
    {"KeyKeepsItsSpellingInTheFile", "[Active Skill Layer]\r\nPickpocket=5\r\n",
     "active skill layer", "pickpocket", "7", "[Active Skill Layer]\r\nPickpocket=7\r\n"},
    {"FirstOfDuplicateKeysIsWritten", "[s]\nk=1\nk=2\n", "s", "k", "9", "[s]\nk=9\nk=2\n"},
    {"FirstOfDuplicateSectionsIsWritten", "[s]\na=1\n[t]\n[S]\nk=2\n", "s", "k", "9",
     "[s]\na=1\nk=9\n[t]\n[S]\nk=2\n"},
    {"LastLineStaysWithoutLineBreak", "[s]\nk=1", "s", "k", "2", "[s]\nk=2"},
    {"ByteOrderMarkKept", "\xEF\xBB\xBF[s]\r\nk=1\r\n", "s", "k", "2",
     "\xEF\xBB\xBF[s]\r\nk=2\r\n"},
    {"MixedLineBreaksKept", "[s]\r\na=1\nk=1\r\n", "s", "k", "2", "[s]\r\na=1\nk=2\r\n"},
    {"NewKeyAfterLastEntryNotAfterComments", "[s]\na=1\nnote\n\n; next section\n[t]\n", "s", "k",
     "2", "[s]\na=1\nk=2\nnote\n\n; next section\n[t]\n"},
    {"NewKeyRightAfterHeaderOfEmptySection", "[s]\n; about t\n[t]\n", "s", "k", "2",
     "[s]\nk=2\n; about t\n[t]\n"},
    {"CommentedKeyIsNotChanged", "[s]\n;k=1\n", "s", "k", "2", "[s]\nk=2\n;k=1\n"},
    {"NewKeyInCrLfFileUsesCrLf", "[s]\r\na=1\r\n", "s", "k", "2", "[s]\r\na=1\r\nk=2\r\n"},
    {"NewKeyAfterUnbrokenLastLine", "[s]\na=1", "s", "k", "2", "[s]\na=1\nk=2"},
    {"NewKeyAfterLoneHeader", "[s]", "s", "k", "2", "[s]\r\nk=2"},
    {"NewSectionAppendedWithLf", "; game\n[t]\nx=1\n", "s", "k", "2",
     "; game\n[t]\nx=1\n[s]\nk=2\n"},
    {"NewSectionAfterUnbrokenCrLfLine", "[t]\r\nx=1", "s", "k", "2",
     "[t]\r\nx=1\r\n[s]\r\nk=2\r\n"},
    {"EntryBeforeAnyHeaderIsNotTheSections", "k=1\n", "s", "k", "2", "k=1\n[s]\nk=2\n"},
    {"NewSectionAfterByteOrderMarkOnly", "\xEF\xBB\xBF", "s", "k", "2",
     "\xEF\xBB\xBF[s]\r\nk=2\r\n"},
    {"EmptyFileGetsCrLf", "", "hotkeys", "sos_f5", " 7", "[hotkeys]\r\nsos_f5= 7\r\n"},
    {"SameValueLeavesFileAlone", "[s]\nk=1 ; x\n", "s", "k", "1 ; x", "[s]\nk=1 ; x\n"},
    {"LoneCrKeepsTheNextEntry", "[s]\r\nk=1\rj=2\r\n", "s", "k", "5", "[s]\r\nk=5\rj=2\r\n"},
    {"NewKeyAfterLoneCrLine", "[s]\ra=1\r; b\n", "s", "k", "2", "[s]\ra=1\rk=2\r\n; b\n"},
    {"NewKeyAfterLastLoneCr", "[s]\na=1\r", "s", "k", "2", "[s]\na=1\rk=2\n"},
    {"KeyBetweenVerticalTabsFound", "[s]\n\vk\v=1\n", "s", "k", "2", "[s]\n\vk\v=2\n"},
};

void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.name; }

class WriteTest : public ProfileStoreTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WriteTest, ChangesOneLineAndKeepsEveryOtherByte) {
  const WriteCase& c = GetParam();
  WriteBytes(ini_, c.before);
  Write(c.section, c.key, c.value);
  EXPECT_EQ(ReadBytes(ini_), c.after);
  // A later read finds what was written, under any letter case.
  std::string upperKey(c.key);
  // The cast matters: std::toupper is undefined for a negative char other than EOF.
  for (char& ch : upperKey) {
    ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  }
  std::string_view expected = c.value;
  // Reading drops the blanks before a value, so " 7" comes back as "7". This loop covers the
  // values in the table; a new case with trailing blanks or outer quotes would need the reader's
  // other rules applied as well.
  while (!expected.empty() && expected.front() == ' ') {
    expected.remove_prefix(1);
  }
  EXPECT_EQ(Read(c.section, upperKey), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteTest, ::testing::ValuesIn(kWriteCases), CaseName<WriteCase>);

TEST_F(ProfileStoreTest, WritingIntoMissingFileCreatesItWithSectionAndKey) {
  Write("Eye Candy", "fading", " 1");
  EXPECT_EQ(ReadBytes(ini_), "[Eye Candy]\r\nfading= 1\r\n");
  // The blank in front of the stored 1 does not use up the capacity: 2 leaves room for one
  // character, and that is the digit.
  EXPECT_EQ(Read("eye candy", "FADING", 2), "1");
  Write("Eye Candy", "scrolling", " 0");
  // A section not yet in the file is appended after the existing ones, whereas the key written
  // just before joined the section already there.
  Write("Unsupported", "Super3D", " 1");
  EXPECT_EQ(ReadBytes(ini_),
            "[Eye Candy]\r\nfading= 1\r\nscrolling= 0\r\n[Unsupported]\r\nSuper3D= 1\r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"zorvia.ini"});
}

// The settings passes load this entry as Pickpocket and save it as pickpocket, so both spellings
// must reach the same line and no second entry may appear.
TEST_F(ProfileStoreTest, PickpocketChangesTheEntryHeldAsPickpocket) {
  WriteBytes(ini_, "[Active Skill Layer]\nPickpocket=3\nStealth=4\n");
  EXPECT_EQ(Read("Active Skill Layer", "pickpocket"), "3");
  Write("Active Skill Layer", "pickpocket", "8");
  EXPECT_EQ(ReadBytes(ini_), "[Active Skill Layer]\nPickpocket=8\nStealth=4\n");
  EXPECT_EQ(Read("Active Skill Layer", "Pickpocket"), "8");
}

TEST_F(ProfileStoreTest, HighBytesSurviveWritingAnotherKey) {
  // Windows-1252 gives E9 and 80 a letter and the euro sign, but has no character for 81, which
  // must pass through as U+0081 and come back as the same byte.
  const std::string_view before = "[chat]\nname=caf\xE9 \x80 \x81\xFF\nk=1\n";
  WriteBytes(ini_, before);
  EXPECT_EQ(Read("chat", "name"), "caf\xC3\xA9 \xE2\x82\xAC \xC2\x81\xC3\xBF");
  Write("chat", "k", "2");
  EXPECT_EQ(ReadBytes(ini_), "[chat]\nname=caf\xE9 \x80 \x81\xFF\nk=2\n");
  // And the same characters written from the editor's UTF-8 land as the same bytes.
  Write("chat", "name", Read("chat", "name"));
  Write("chat", "other", "\xC3\xA9\xE2\x82\xAC\xC2\x81");
  EXPECT_EQ(ReadBytes(ini_), "[chat]\nname=caf\xE9 \x80 \x81\xFF\nk=2\nother=\xE9\x80\x81\n");
}

// Links, permission bits and protected folders as POSIX has them. MinGW's std::filesystem can
// neither make nor see links, and Windows has no permission bits (fs::permissions only sets the
// read-only attribute) and lets a read-only folder take new files; the Windows counterparts are
// in windows_files_test.cpp.
#ifndef _WIN32

TEST_F(ProfileStoreTest, WritesThroughSymbolicLinkToItsTarget) {
  fs::create_directory(dir_.path() / "real");
  const std::string target = dir_.File("real/zorvia.ini");
  WriteBytes(target, "[s]\nk=1\n");
  fs::create_symlink("real/zorvia.ini", ini_);  // relative to the link's folder
  Write("s", "k", "2");
  // A write that put a new file in the link's place would leave a plain file here and the old text
  // in the target.
  EXPECT_TRUE(fs::is_symlink(ini_));
  EXPECT_EQ(ReadBytes(target), "[s]\nk=2\n");
  EXPECT_EQ(Read("s", "k"), "2");
}

TEST_F(ProfileStoreTest, KeepsPermissions) {
  WriteBytes(ini_, "[s]\nk=1\n");
  // This is mode 0640, unlike the common defaults 0644 and 0600, so a file recreated with default
  // bits would be noticed.
  const auto mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(ini_, mode);
  Write("s", "k", "2");
  EXPECT_EQ(fs::status(ini_).permissions(), mode);
  EXPECT_EQ(ReadBytes(ini_), "[s]\nk=2\n");
}

#endif

// --- UTF-16 files ------------------------------------------------------------------------------

// `text` as a UTF-16LE file with its byte-order mark.
std::string Utf16File(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (const char16_t unit : text) {
    // The low byte goes first: U+0142 becomes 42 01. Splitting the unit by arithmetic gives the
    // same bytes whatever the byte order of the machine.
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

TEST_F(ProfileStoreTest, Utf16FileIsReadAndWrittenAsUtf16) {
  // With a character no ANSI code page holds, one beyond the 16-bit range and a lone half of a
  // pair, which must all survive.
  WriteBytes(ini_, Utf16File(u"; lone \xD800 half\r\n[s]\r\nk=1\r\nname=\u0142\U0001F600\r\n"));
  EXPECT_EQ(Read("s", "k"), "1");
  EXPECT_EQ(Read("S", "NAME"), "\xC5\x82\xF0\x9F\x98\x80");
  // A capacity of 2 leaves one character, so the text is cut before the surrogate pair and not
  // inside it.
  EXPECT_EQ(Read("s", "name", 2), "\xC5\x82");

  Write("s", "k", " 5");
  Write("s", "new", "\xC5\x82");
  Write("t", "x", "y");
  // The lone half must come back as the same two bytes. It has no valid UTF-8 form, so the
  // untouched lines cannot simply be converted to UTF-8 and back.
  EXPECT_EQ(ReadBytes(ini_),
            Utf16File(u"; lone \xD800 half\r\n[s]\r\nk= 5\r\nname=\u0142\U0001F600\r\n"
                      u"new=\u0142\r\n[t]\r\nx=y\r\n"));
  EXPECT_EQ(Read("s", "new"), "\xC5\x82");
}

// A second U+FEFF right after the byte-order mark is text of the first line, as the Windows
// functions read it (tests/windows_profile_test.cpp): a header behind it is no header, and a
// section added to a file that holds nothing else starts on a line of its own.
TEST_F(ProfileStoreTest, SecondUtf16MarkIsPartOfTheFirstLine) {
  // Utf16File puts its own mark in front, so this file starts with FF FE twice.
  WriteBytes(ini_, Utf16File(u"\uFEFF[display]\r\nwidth=1\r\n"));
  EXPECT_EQ(Read("display", "width"), kDefault);
  WriteBytes(ini_, Utf16File(u"\uFEFF"));
  Write("display", "width", "2");
  EXPECT_EQ(ReadBytes(ini_), Utf16File(u"\uFEFF\r\n[display]\r\nwidth=2\r\n"));
  EXPECT_EQ(Read("display", "width"), "2");
}

TEST_F(ProfileStoreTest, BigEndianUtf16FileIsNotWritten) {
  std::string before = "\xFE\xFF";
  for (const char c : std::string_view("[s]\r\nk=1\r\n")) {
    // Big-endian order puts the high byte first, and it is zero for each of these ASCII
    // characters.
    before += '\0';
    before += c;
  }
  WriteBytes(ini_, before);
  const Status refused = store_.WriteProfileString("s", "k", "2", ini_);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->reason, "it is UTF-16 big-endian text, which this editor does not write");
  EXPECT_EQ(ReadBytes(ini_), before);
}

TEST_F(ProfileStoreTest, Utf16FileCutInHalfACharacterIsNotWritten) {
  // Ten characters take 20 bytes and the mark 2; the single byte added here makes 23, which leaves
  // half a character at the end. Reading still works, but a write is refused.
  const std::string before = Utf16File(u"[s]\r\nk=1\r\n") + "\n";
  WriteBytes(ini_, before);
  EXPECT_EQ(Read("s", "k"), "1");
  const Status refused = store_.WriteProfileString("s", "k", "2", ini_);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->reason, "its UTF-16 text ends in the middle of a character");
  EXPECT_EQ(ReadBytes(ini_), before);
}

// --- Failures -----------------------------------------------------------------------------------

// Checks that a failed write says what, where and why, and left the old state as it was.
void ExpectFailedSave(const Status& status, const std::string& path) {
  // The later lines dereference the Status, which is allowed only when it holds an error, so an
  // empty one has to end the helper here. Callers check the disk themselves.
  ASSERT_TRUE(status) << "the write reported success";
  EXPECT_EQ(status->what, "Could not save the settings file");
  EXPECT_EQ(status->path, path);
  // The wording can come from the operating system, so it is only required to be there.
  EXPECT_FALSE(status->reason.empty());
}

TEST_F(ProfileStoreTest, MissingFolderIsAnError) {
  const std::string path = dir_.File("missing/zorvia.ini");
  ExpectFailedSave(store_.WriteProfileString("s", "k", "1", path), path);
  // The store must not create the missing folder on the way to failing.
  EXPECT_FALSE(fs::exists(dir_.path() / "missing"));
}

TEST_F(ProfileStoreTest, FolderWhereTheFileShouldBeIsAnError) {
  fs::create_directory(ini_);
  ExpectFailedSave(store_.WriteProfileString("s", "k", "1", ini_), ini_);
  EXPECT_TRUE(fs::is_directory(ini_));
  EXPECT_EQ(Names(), std::vector<std::string>{"zorvia.ini"});
}

TEST_F(ProfileStoreTest, SystemFileUnderProcIsAnErrorAndUnchanged) {
  // The kernel generates this file and accepts no writes to it even from root, so a refused write
  // is still exercised where the permission test below skips itself.
  const std::string path = "/proc/version";
  if (!fs::exists(path)) {
    GTEST_SKIP() << "no /proc here";
  }
  const std::string before = ReadBytes(path);
  ExpectFailedSave(store_.WriteProfileString("s", "k", "1", path), path);
  EXPECT_EQ(ReadBytes(path), before);
}

#ifndef _WIN32  // see above: POSIX permission bits

TEST_F(ProfileStoreTest, ProtectedFileOrFolderIsAnErrorAndUnchanged) {
  if (RunningAsRoot()) {
    GTEST_SKIP() << "root may write anything";
  }
  const std::string before = "[s]\r\nk=1\r\n; the game's\r\n";
  WriteBytes(ini_, before);
  const auto readable = fs::perms::owner_read | fs::perms::owner_write;
  struct Protection {
    const char* name;
    fs::perms folder;
    fs::perms file;
  };
  // The second file could be opened for writing, yet the write must fail, since the lines it holds
  // cannot be read and so could not be carried over.
  const Protection protections[] = {
      {"read-only file", fs::perms::owner_all, fs::perms::owner_read},
      {"unreadable file", fs::perms::owner_all, fs::perms::owner_write},
  };
  for (const Protection& p : protections) {
    SCOPED_TRACE(p.name);
    fs::permissions(ini_, p.file);
    fs::permissions(dir_.path(), p.folder);
    ExpectFailedSave(store_.WriteProfileString("s", "k", "2", ini_), ini_);
    // The folder is opened up first, because a file inside a closed folder cannot be reached to
    // change its mode. Both are restored before the comparison, as the test could not read an
    // unreadable file either.
    fs::permissions(dir_.path(), fs::perms::owner_all);
    fs::permissions(ini_, readable);
    EXPECT_EQ(ReadBytes(ini_), before);
    EXPECT_EQ(Names(), std::vector<std::string>{"zorvia.ini"});
  }
}

#endif

struct RefusedCase {
  const char* name;
  std::string_view section;
  std::string_view key;
  std::string_view value;
};

// Each row would damage the file or read back differently if it were written: "1\n[x]", for
// instance, would start a section x. In "1\0002" the octal escape ends after three digits, so the
// text is 1, NUL, 2. A key made only of blanks counts as empty.
const RefusedCase kRefusedCases[] = {
    {"LineFeedInValue", "s", "k", "1\n[x]"},
    {"CarriageReturnInValue", "s", "k", "1\r"},
    {"NulInValue", "s", "k", "1\0002"sv},
    {"CharacterTheCodePageLacks", "s", "k", "\xC5\x82"},  // U+0142
    {"InvalidUtf8", "s", "k", "\xC3"},
    {"LineBreakInSection", "s\nt", "k", "1"},
    {"BracketInSection", "s]t", "k", "1"},
    {"EmptyKey", "s", " ", "1"},
    {"EqualsInKey", "s", "k=j", "1"},
    {"KeyStartingWithBracket", "s", "[k", "1"},
    {"KeyStartingWithSemicolon", "s", ";k", "1"},
    {"LineBreakInKey", "s", "k\r\nj", "1"},
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class RefusedTest : public ProfileStoreTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedTest, WritesNothing) {
  const RefusedCase& c = GetParam();
  // Tried twice: a refused write must neither create a missing file nor change an existing one.
  ExpectFailedSave(store_.WriteProfileString(c.section, c.key, c.value, ini_), ini_);
  EXPECT_FALSE(fs::exists(ini_));
  WriteBytes(ini_, "[s]\nk=0\n");
  ExpectFailedSave(store_.WriteProfileString(c.section, c.key, c.value, ini_), ini_);
  EXPECT_EQ(ReadBytes(ini_), "[s]\nk=0\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedTest, ::testing::ValuesIn(kRefusedCases),
                         CaseName<RefusedCase>);

TEST(WhyUnwritableTest, NamesTheProblemForThePlayer) {
  EXPECT_EQ(WhyUnwritable(""), std::nullopt);
  EXPECT_EQ(WhyUnwritable(" 1"), std::nullopt);
  // Semicolon, hash, equals sign and brackets are harmless inside a value, although some of them
  // are refused in a key or section name.
  EXPECT_EQ(WhyUnwritable("caf\xC3\xA9 \xE2\x82\xAC ; # = [x]"), std::nullopt);
  EXPECT_EQ(WhyUnwritable("a\r\nb"), "it contains a line break");
  EXPECT_EQ(WhyUnwritable("a\0b"sv), "it contains a NUL character");
  // Two characters here have no place in Windows-1252; the message names only the first.
  EXPECT_EQ(WhyUnwritable("ok \xC5\x82 \xE2\x98\x83"),
            "it contains a character (\xC5\x82, U+0142) that zorvia.ini cannot hold");
  EXPECT_EQ(WhyUnwritable("a\xFF"), "it is not valid UTF-8 text");
}

}  // namespace
}  // namespace zorvia
