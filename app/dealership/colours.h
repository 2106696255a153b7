#pragma once

#include "model/colour.h"

// The dealership's badge and value colours; the same in both themes.
namespace DealershipColour {
inline constexpr Colour green = Colour::rgb(0x4CAF50);
inline constexpr Colour red = Colour::rgb(0xF44336);
inline constexpr Colour orange = Colour::rgb(0xFF9800);
inline constexpr Colour blue = Colour::rgb(0x2196F3);
inline constexpr Colour grey = Colour::rgb(0x9E9E9E);
} // namespace DealershipColour
