#pragma once

#include <string>
#include <string_view>

#include "core/editor_fields.hpp"

namespace zorvia {

// A swatch colour as a person says it, for screen readers: the name of the nearest of the named
// colours of CSS, as the eye judges nearness (CIEDE2000), then its red, green and blue values
// ("red, 255 0 0", "hot pink, 255 96 192").
[[nodiscard]] std::string ColourInWords(SwatchColour colour);

// A swatch's name with its colour, where a reader is told no more than a name: "Yells: red, 255
// 0 0".
[[nodiscard]] std::string NameWithColour(std::string_view name, SwatchColour colour);

}  // namespace zorvia
