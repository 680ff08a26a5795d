#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include "display/wave_strips.h"
#include "fonts/faces.h"

class QWidget;

namespace lumivane {

// The main window's colours and sizes.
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

inline const QString APP_NAME = "Lumivane";

// A named face in points, as the window's texts are sized.
QFont ui_font(Face face, double points, bool bold = false);

// The width of `chars` average characters of the widget's font, as a text widget's width
// is given in characters.
int char_width(const QWidget& widget, int chars);

// A flat push-button look with the given colours.
QString flat_button_style(const QString& background, const QString& text, const QFont& font);

}  // namespace lumivane
