#pragma once

#include <string>

#include "test_support.hpp"

// A game directory for the window and editor tests: both catalogues and a settings file.
namespace zorvia::testing {

// `count` records of 128 bytes, each with "<prefix> <n>" at `nameOffset`, NUL-padded.
inline std::string Catalogue(int count, std::size_t nameOffset, const std::string& prefix) {
  std::string bytes;
  for (int n = 1; n <= count; ++n) {
    std::string record(128, '\0');
    record.replace(nameOffset, prefix.size() + 1 + std::to_string(n).size(),
                   prefix + " " + std::to_string(n));
    bytes += record;
  }
  return bytes;
}

inline constexpr const char* kGameIni =
    "[display]\r\nclearview=1\r\nwidth=800\r\nheight=600\r\nscreenshot=12\r\n"
    "[Active Skill Layer]\r\nPickpocket=4\r\n"
    "[hotkeys]\r\nsos_f5=7\r\nsos_shiftf5=1025\r\nsos_f6=4000\r\n"
    "[Chat Colours]\r\ncolour2_red=0\r\nColour2_green=0\r\nColour2_blue=255\r\n";

// 60 spells "Spell 1" to "Spell 60", 35 skills "Skill 1" to "Skill 35", and kGameIni.
class GameDir {
 public:
  GameDir() {
    WriteBytes(dir.File("magic.dat"), Catalogue(60, 4, "Spell"));
    WriteBytes(dir.File("skills.dat"), Catalogue(35, 0, "Skill"));
    WriteBytes(ini(), kGameIni);
  }
  [[nodiscard]] std::string path() const { return dir.path().string(); }
  [[nodiscard]] std::string ini() const { return dir.File("zorvia.ini"); }

  ScratchDir dir;
};

}  // namespace zorvia::testing
