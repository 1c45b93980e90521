#pragma once

#include <filesystem>
#include <string>

#include "test_support.hpp"

// One save pinned byte for byte: a fixed set of edits made on a copy of the sample game folder
// demo/, saved and compared with tests/data/zorvia-edited.ini, the file the Linux program writes.
// The toolkit-free suite makes the edits on the editor's state, natively and under Wine; the
// Windows window test makes them through its controls. Every build must write the same bytes.
namespace zorvia::testing {

// One edit, by control: the text of a text box, or of a hotkey box typed in; the state of a check
// box; the item picked in a hotkey box (when `number` is 0 or more and `text` is null); the
// colour chosen for a swatch.
struct GoldenEdit {
  const char* control;
  const char* text;
  long number;
};
inline constexpr GoldenEdit kGoldenEdits[] = {
    {"Text1", "42", 0},                 // Pickpocket
    {"Text15", "100", 0},               // Carpentry, in the left column after the right's three
    {"Text14", " 7", 0},                // Enchanting, with a blank the file keeps
    {"Text3", "1024", 0},               // screen width
    {"Text23", "768", 0},               // screen height
    {"Text24", "13", 0},                // screenshot number
    {"CVCheck", nullptr, 0},            // was ticked
    {"FadeCheck", nullptr, 0},          // was ticked
    {"ScrollCheck", nullptr, 1},        // was cleared
    {"Super3DCheck", nullptr, 1},       // was cleared
    {"Combo1", nullptr, 61},            // F5: the first skill, action 1025
    {"Combo3", nullptr, 0},             // F6: "(none)", action 0
    {"Combo7", "Bartering", 0},         // F8: a skill's name typed in, action 1030
    {"Command8_3", nullptr, 0x102030},  // Broadcast
};

inline const char* const kGoldenIni = ZORVIA_TEST_DATA_DIR "/zorvia-edited.ini";

// A scratch copy of demo/.
class DemoCopy {
 public:
  DemoCopy() {
    for (const char* name : {"zorvia.ini", "magic.dat", "skills.dat"}) {
      std::filesystem::copy_file(std::filesystem::path(ZORVIA_TEST_DEMO_DIR) / name,
                                 dir.path() / name);
    }
  }
  [[nodiscard]] std::string path() const { return dir.path().string(); }
  [[nodiscard]] std::string ini() const { return dir.File("zorvia.ini"); }

  ScratchDir dir;
};

}  // namespace zorvia::testing
