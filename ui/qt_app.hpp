#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "ui/prompts_view.hpp"

// The Qt program as a whole: start-up in this system's usual places, then the event loop.
namespace zorvia {

// Start-up (StartEditor), then the window until the program ends; 1 when no window opened.
int RunEditor(Prompts& prompts, const std::optional<std::string>& gameDirectory, std::ostream& err);

// The same with a folder given (the command line), and with none.
int RunEditor(Prompts& prompts, const std::string& gameDirectory, std::ostream& err);
int RunEditor(Prompts& prompts, std::ostream& err);

}  // namespace zorvia
