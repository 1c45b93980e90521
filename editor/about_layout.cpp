/*
 * Keeps the About dialog's layout in constant tables and hands them to the front ends through
 * small functions. The tables have static storage, so the spans stay valid for the whole run. The
 * tab order and the accessible names refer to controls by name, so a control renamed in one table
 * has to be renamed in the others.
 */
#include "editor/about_layout.hpp"

#include "core/program_info.hpp"
#include "editor/table_rows.hpp"

namespace zorvia::about {
namespace {

// The separator is two lines ending at 5654 twips: grey, one pixel high, directly above white,
// two pixels high.
constexpr int kLineEnd = 5654;

// lblTitle and lblVersion are empty here because their texts come from TitleText and VersionText.
// Both lines take their width from kLineEnd: 90 + 5564 and 105 + 5549 each end at 5654.
constexpr ControlRow kControls[] = {
    {"picIcon", Kind::Icon, 240, 240, 540, 540, kNoColour, ""},
    {"lblTitle", Kind::Label, 1050, 240, 1125, 480, 0x000000, ""},
    {"lblVersion", Kind::Label, 1050, 840, 3885, 225, kNoColour, ""},
    {"lblDescription", Kind::Label, 1050, 1125, 3885, 1170, 0x000000,
     "This program is for use with Ostravel Studios online game, Zorvia. "},
    {"Line1_1", Kind::Line, 90, 2445, kLineEnd - 90, 1 * kTwipsPerPixel, 0x808080, ""},
    {"Line1_0", Kind::Line, 105, 2460, kLineEnd - 105, 2 * kTwipsPerPixel, 0xFFFFFF, ""},
    {"lblDisclaimer", Kind::Label, 255, 2625, 3870, 825, 0x000000,
     "Warning: Use at your own risk. If this program does something screwy to your computer or "
     "whatnot, it's your own damned problem."},
    {"cmdOK", Kind::Button, 4245, 2625, 1260, 345, kNoColour, "OK"},
    {"cmdSysInfo", Kind::Button, 4260, 3075, 1245, 345, kNoColour, "&System Info..."},
};

// The first entry has to stay the same control as kDefaultButton.
constexpr const char* kTabOrder[] = {"cmdOK", "picIcon", "cmdSysInfo"};

// The icon has no text in kControls, so its spoken name is given here.
constexpr AccessibleName kAccessibleNames[] = {
    {"picIcon", "Zorvia Utilities icon"},
};

}  // namespace

std::span<const ControlRow> Controls() { return kControls; }

const ControlRow* FindControl(std::string_view name) { return rows::FindByName(kControls, name); }

int ControlId(const ControlRow& row) { return rows::IdOf(kControls, row, kFirstControlId); }

std::span<const char* const> TabOrder() { return kTabOrder; }

std::span<const AccessibleName> AccessibleNames() { return kAccessibleNames; }

std::string WindowTitle() { return std::string("About ") + kProgramTitle; }

// Major 1, minor 6 and revision 1 would give "Version 1.6.1".
std::string VersionText() {
  // Plain decimal digits, no leading blank or zeros: not the version record's "1.06.0001".
  return "Version " + std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) + "." +
         std::to_string(kVersionRevision);
}

std::string TitleText() { return kProgramTitle; }

Message SysInfoUnavailableMessage() {
  return {kProgramTitle, {"System Information Is Unavailable At This Time"}};
}

}  // namespace zorvia::about
