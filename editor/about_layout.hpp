#pragma once

#include <span>
#include <string>
#include <string_view>

#include "editor/message.hpp"
#include "editor/twips.hpp"

// The About dialog as both front ends build it: its place on the screen, one table of controls
// and the texts its load step sets.
namespace zorvia::about {

// The client area and where it opens, from the top-left corner of the screen, in twips.
inline constexpr int kClientWidth = 5730;
inline constexpr int kClientHeight = 3555;
inline constexpr int kClientLeft = 2340;
inline constexpr int kClientTop = 1935;

enum class Kind { Icon, Label, Button, Line };

inline constexpr int kNoColour = -1;

// One control of the dialog: position and size in twips within the client area, for a label its
// text colour or for a line its colour (0xRRGGBB, or kNoColour for the system's), and its text.
struct ControlRow {
  const char* name;
  Kind kind;
  int left, top, width, height;
  int colour;
  const char* text;

  [[nodiscard]] Box Twips() const { return {left, top, width, height}; }
};

[[nodiscard]] std::span<const ControlRow> Controls();
[[nodiscard]] const ControlRow* FindControl(std::string_view name);

// A number for each control, for toolkits that address controls by number.
inline constexpr int kFirstControlId = 2000;
[[nodiscard]] int ControlId(const ControlRow& row);

// The order the Tab key walks; labels and lines take no focus. The first holds the focus when
// the dialog opens; it is also the default and the cancel button.
[[nodiscard]] std::span<const char* const> TabOrder();
inline constexpr std::string_view kDefaultButton = "cmdOK";
inline constexpr std::string_view kSysInfoButton = "cmdSysInfo";

// What the load step sets: the title bar, the version line and the title.
[[nodiscard]] std::string WindowTitle();
[[nodiscard]] std::string VersionText();
[[nodiscard]] std::string TitleText();

// The answer to a System Info click that finds no tool or cannot start it.
[[nodiscard]] Message SysInfoUnavailableMessage();

}  // namespace zorvia::about
