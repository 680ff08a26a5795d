// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>

#include "core/rgb.h"

namespace lumivane {

// The colours that tell a universe's sources apart in the viewer: a swatch beside each
// live source in the sources table, and a mark under every level that source wins.
//
// A source keeps its place among its universe's sources (UniverseDetail::sources) while it
// exists, so it is coloured by that place: its colour does not change when another
// source comes or goes. There are as many colours as a universe keeps sources.
inline constexpr std::size_t SOURCE_COLOUR_COUNT = 8;

// The colour of the source at `index` on the theme's `background`: eight hues, none near
// the cyan the levels are shaded with, light on a dark background and dark on a light one,
// so that each stands out from the background by a contrast of 3:1 or more. Indices
// beyond the eighth take the colours again.
Rgb source_colour(std::size_t index, Rgb background);

// WCAG 2.1 relative luminance (0 black to 1 white) and the contrast ratio of two colours
// (1 to 21), by which the palette is chosen and checked.
double relative_luminance(Rgb colour);
double contrast_ratio(Rgb a, Rgb b);

}  // namespace lumivane
