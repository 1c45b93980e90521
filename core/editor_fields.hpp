#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zorvia {

// A 24-bit colour as the window system keeps control colours: 0x00BBGGRR.
using SwatchColour = std::uint32_t;

inline constexpr SwatchColour kDesignSwatchColour = 0x0080FFFF;

// One hotkey box: the list entry picked and the text its field shows.
struct HotkeyField {
  int selection = -1;  // index into the action list, 0 to 95; -1 when nothing is picked
  std::string text;    // the text field; while nothing is picked, what was typed or kept
  // The stored value when it matched no action id (a newer game's action, say). A save writes it
  // back unchanged while the field still shows it, so such a value is never lost.
  std::string keptValue;

  bool operator==(const HotkeyField&) const = default;
};

// The editor's state: one member per editable control of the main window, named after it. The
// window copies these into its controls after every load and back before every save.
struct EditorFields {
  // Skill priorities, screen size (Text3 width, Text23 height) and screenshot number (Text24).
  std::string Text1 = "Text1", Text2 = "Text2", Text3 = "Text3", Text4 = "Text4", Text5 = "Text5",
              Text6 = "Text6", Text7 = "Text7", Text8 = "Text8", Text9 = "Text9", Text10 = "Text10",
              Text11 = "Text11", Text12 = "Text12", Text13 = "Text13", Text14 = "Text14",
              Text15 = "Text15", Text16 = "Text16", Text17 = "Text17", Text18 = "Text18",
              Text19 = "Text19", Text20 = "Text20", Text21 = "Text21", Text22 = "Text22",
              Text23 = "Text23", Text24 = "Text24";

  // Check states: 0 cleared, 1 ticked.
  int CVCheck = 0;
  int FadeCheck = 0;
  int ScrollCheck = 0;
  int Super3DCheck = 0;

  // Hotkeys F5, Shift-F5, F6, Shift-F6, F7, Shift-F7, F8, Shift-F8, with their design-time texts.
  HotkeyField Combo1{-1, "blah", {}}, Combo2{-1, "Combo2", {}}, Combo3{-1, "Combo3", {}},
      Combo4{-1, "Combo4", {}}, Combo5{-1, "Combo5", {}}, Combo6{-1, "Combo6", {}},
      Combo7{-1, "Combo7", {}}, Combo8{-1, "Combo8", {}};

  // Chat colours: Not Sure, Misc Info, Yells, Broadcast, Guild Chat, Tells, Whisper.
  std::array<SwatchColour, 7> Command8 = {
      kDesignSwatchColour, kDesignSwatchColour, kDesignSwatchColour, kDesignSwatchColour,
      kDesignSwatchColour, kDesignSwatchColour, kDesignSwatchColour};

  bool operator==(const EditorFields&) const = default;
};

}  // namespace zorvia
