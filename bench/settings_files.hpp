#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "catalogues/action_list.hpp"

// What the settings benchmarks share: the generated settings files, the action list they are
// loaded with and the floor of a load, one read of the whole file.
namespace zorvia::bench {

[[noreturn]] inline void Fail(const std::string& what, const std::string& path) {
  throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

// "(none)", 60 spells and 35 skills with the game's ids.
inline zorvia::ActionList Actions() {
  zorvia::ActionList actions;
  actions[0] = {"(none)", 0};
  for (std::size_t i = 1; i <= zorvia::kMagicRecordCount; ++i) {
    actions[i] = {"Spell " + std::to_string(i), static_cast<std::int16_t>(i)};
  }
  for (std::size_t i = 0; i < zorvia::kSkillRecordCount; ++i) {
    actions[1 + zorvia::kMagicRecordCount + i] = {
        "Skill " + std::to_string(i + 1), static_cast<std::int16_t>(zorvia::kFirstSkillId + i)};
  }
  return actions;
}

// The game's own sections, as the game writes them.
inline std::string GameSections() {
  std::string text =
      "[display]\r\nclearview=1\r\nwidth=800\r\nheight=600\r\nscreenshot=12\r\ngamma=1.2\r\n\r\n"
      "[Active Skill Layer]\r\n";
  for (const char* skill :
       {"Pickpocket",    "Telekenesis",   "Carpentry",    "Mana Thief", "Alchemy",  "Cooking",
        "Animal Taming", "Healing",       "Berserker",    "Stealth",    "Snooping", "Lumberjacking",
        "Animal Lore",   "Trading",       "Goldsmithing", "Scribery",   "Fishing",  "Farming",
        "Mining",        "Blacksmithing", "Enchanting"}) {
    text += std::string(skill) + "=" + std::to_string(std::strlen(skill)) + "\r\n";
  }
  text +=
      "\r\n[hotkeys]\r\nsos_f5=7\r\nsos_shiftf5=1025\r\nsos_f6=13\r\nsos_shiftf6=0\r\n"
      "sos_f7=1030\r\nsos_shiftf7=60\r\nsos_f8=2\r\nsos_shiftf8=1059\r\nsos_num1=5\r\n\r\n"
      "[Eye Candy]\r\nFading=1\r\nScrolling=0\r\n\r\n[Unsupported]\r\nSuper3D=0\r\n\r\n"
      "[Chat Colours]\r\n";
  for (int n = 0; n < 7; ++n) {
    const std::string colour = "colour" + std::to_string(n);
    text.append(colour).append("_red=").append(std::to_string(n * 30)).append("\r\n");
    text.append(colour).append("_green=").append(std::to_string(255 - n * 30)).append("\r\n");
    text.append(colour).append("_blue=128\r\n");
  }
  return text + "\r\n";
}

// A settings file of exactly `bytes` bytes (at least the game's own sections): sections of other
// programs' and the game's own making first, then the game's sections last, so that any reader
// that scans for a key reads the whole file.
inline std::string SettingsFile(std::size_t bytes) {
  const std::string game = GameSections();
  std::string text;
  text.reserve(bytes);
  for (int section = 0; text.size() + game.size() < bytes; ++section) {
    text += "[Macro Set " + std::to_string(section) + "]\r\n; made by the game's macro editor\r\n";
    for (int line = 0; line < 12; ++line) {
      text += "line" + std::to_string(line) + " = cast " + std::to_string(section * 7 + line) +
              " on target, wait 250\r\n";
    }
    text += "\r\n";
  }
  if (text.size() + game.size() > bytes) {
    // The last foreign line is cut short to make the size exact, and still ends in CR LF.
    text.resize(bytes > game.size() + 2 ? bytes - game.size() - 2 : 0);
    if (!text.empty() && text.back() == '\r') {
      text.back() = ' ';
    }
    text += "\r\n";
  }
  return text + game;
}

// The floors: one read of the whole file; one atomic replace (temporary file beside it, write,
// fsync, rename, fsync of the folder), as a careful save does it.
// The buffer is left uninitialised, as a reader that fills it at once has no need to clear it.
struct FileBytes {
  std::unique_ptr<char[]> data;  // NOLINT(*-avoid-c-arrays): a buffer, not a container
  std::size_t size = 0;
  [[nodiscard]] std::string_view view() const { return {data.get(), size}; }
};

inline FileBytes ReadOnce(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0) {
    Fail("cannot open", path);
  }
  FileBytes bytes{std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(info.st_size)),
                  static_cast<std::size_t>(info.st_size)};
  std::size_t done = 0;
  while (done < bytes.size) {
    const ssize_t got = ::read(fd, bytes.data.get() + done, bytes.size - done);
    if (got <= 0) {
      Fail("cannot read", path);
    }
    done += static_cast<std::size_t>(got);
  }
  ::close(fd);
  return bytes;
}

// The floor of a reader that keeps only what it needs: the file read in 256 KiB pieces, each into
// the same buffer, so that its memory does not grow with the file; `each` sees every piece.
inline constexpr std::size_t kPiece = std::size_t{256} * 1024;

template <typename EachPiece>
std::size_t ReadInPieces(const std::string& path, char* buffer, const EachPiece& each) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    Fail("cannot open", path);
  }
  std::size_t total = 0;
  for (;;) {
    const ssize_t got = ::read(fd, buffer, kPiece);
    if (got < 0) {
      Fail("cannot read", path);
    }
    if (got == 0) {
      break;
    }
    each(std::string_view(buffer, static_cast<std::size_t>(got)));
    total += static_cast<std::size_t>(got);
  }
  ::close(fd);
  return total;
}

}  // namespace zorvia::bench
