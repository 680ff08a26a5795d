// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>
#include <string_view>

class QLabel;
class QWidget;

namespace lumivane {

// The one road by which text reaches a widget in this program. Qt takes a label's or a
// tooltip's text for HTML when it looks like HTML, and a name from the network such as
// "<img src=/dev/zero>" would then make the window read files the sender names. So:
// - text from outside (the network, a file, a path) is first made visible with
//   `outside_text`;
// - every label is set with `set_plain_text` (Qt::PlainText);
// - every tooltip is made with `plain_tooltip`, whose result Qt::mightBeRichText never
//   takes for rich text, whatever it holds;
// - every message box is made with `plain_message_box`.

// The visible form (display/visible_text.h) of UTF-8 from outside, as a QString.
QString outside_text(std::string_view utf8);

// `text` as a tooltip that shows as plain text: a tooltip has no text format of its own, so
// where Qt would take it for HTML, a word joiner (U+2060, which shows nothing) follows each
// '<' and '&', and Qt then finds no tag and no entity in it.
QString plain_tooltip(const QString& text);

void set_plain_text(QLabel& label, const QString& text);
void set_plain_tooltip(QWidget& widget, const QString& text);
// Plain text and a plain tooltip both, for a line that may be cut by its width.
void set_plain_text_and_tooltip(QLabel& label, const QString& text);

// A warning that asks Yes or Cancel, its text shown as plain text; true for Yes.
bool ask_plain(QWidget* parent, const QString& title, const QString& question);

}  // namespace lumivane
