// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <cstddef>

#include "display/wave_strips.h"
#include "core/rgb.h"
#include "fonts/faces.h"

class QWidget;

namespace lumivane {

// The main window's colours. Every colour a window file uses is named here; the texts are
// kept as the window has always written them, since style sheets and tests read them.
inline const QString BG_MAIN = "#2b2b2b";
inline const QString BG_HEADER = "#1e1e1e";
inline const QString BG_LOGO = "#1e1e1e";
inline const QString BG_PANEL = "#383838";
inline const QString BG_CANVAS = "#1e1e1e";
inline const QString COLOR_ACTIVE = "#00ff00";
inline const QString COLOR_INACTIVE = "#1e1e1e";
inline const QString COLOR_SELECTED = "#ffaa00";
inline const QString COLOR_AI_ON = "#00ccff";
inline const QString COLOR_HIGHLIGHT = "#00d9ff";

// START and STOP: lit while the button acts, dimmed while it does not. Before the first run
// STOP shows its lit colour although it does not act yet.
inline const QString COLOR_START = "#4CAF50";
inline const QString COLOR_START_DIM = "#2a4a2a";
inline const QString COLOR_STOP = "#F44336";
inline const QString COLOR_STOP_DIM = "#552222";
inline const QString TEXT_RUN_BUTTON = "white";

// Controls: the control bar and idle buttons, entry fields, the strips' value labels.
inline const QString BG_CONTROL = "#444";
inline const QString BG_FIELD = "#555";
inline const QString BG_FIELD_SELECTION = "#777";
inline const QString BG_DARK = "#222";
inline const QString BG_SCOPE = "#000";
inline const QString BG_TOOLTIP = "#ffffe0";
inline const QString BG_SWATCH_EMPTY = "#333";
inline const QString LINE_SECTION = "#5a5a5a";
inline const QString LINE_GRID = "#555";
inline const QString LINE_PIXEL = "#444";
inline const QString LINE_SCOPE_MIDDLE = "#333";
inline const QString LINE_TOOLTIP = "black";
inline const QString COLOR_WAVE = "#0f0";
inline const QString COLOR_SPIN_ARROW = "#ddd";
inline const QString COLOR_HIGH_SPEED = "#ffdd00";
// The corner of a square whose universe had events in the last minute.
inline const QString COLOR_EVENT_MARK = "#ff5252";
// The keyboard's focus mark (FocusMark) and the cursor on the squares: bright, with a dark
// inner line that keeps it apart from any ground.
inline const QString COLOR_FOCUS = "#00e5ff";
inline const QString COLOR_FOCUS_INNER = "#000";

// Texts, brightest first.
inline const QString TEXT_BRIGHT = "#fff";
inline const QString TEXT_PROTOCOL = "white";
inline const QString TEXT_LOGO = "#dddddd";
inline const QString TEXT_CAPTION = "#ccc";
inline const QString TEXT_DISABLED = "#999";
inline const QString TEXT_MUTED = "#aaa";
inline const QString TEXT_NOTE = "#888";
inline const QString TEXT_HINT = "#666";
inline const QString TEXT_GAME_BUTTON = "#444";
inline const QString TEXT_ON_LIGHT = "#000";
inline const QString TEXT_FADE_ON = "black";
inline const QString TEXT_LOG = "#0f0";

// The device table: light, with grey headings.
inline const QString TABLE_BG = "#ffffff";
inline const QString TABLE_TEXT = "#000000";
inline const QString TABLE_LINE = "#9e9a91";
inline const QString TABLE_SELECTED_BG = "#4a6984";
inline const QString TABLE_SELECTED_TEXT = "#ffffff";
inline const QString TABLE_HEADING_BG = "#dcdad5";

inline const QString APP_NAME = "Lumivane";

// A theme colour as plain values, for the pure rules that mix colours.
Rgb theme_rgb(const QString& colour);

// The colour that marks the source at `index` of a universe in the viewer, on its canvas.
QColor source_marker_colour(std::size_t index);

// The width of `chars` average characters of the widget's font, as a text widget's width
// is given in characters.
int char_width(const QWidget& widget, int chars);

// A flat push-button look with the given colours.
QString flat_button_style(const QString& background, const QString& text, const QFont& font);

}  // namespace lumivane
