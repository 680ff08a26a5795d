// SPDX-License-Identifier: Apache-2.0
// The dialogs Qt draws by itself come up in the window's dark look, not the light default.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QMessageBox>
#include <QTimer>
#include <functional>

#include "ui/panels/generator_panel.h"
#include "ui/plain_text.h"
#include "ui/theme.h"

namespace lumivane {
namespace {

struct Seen {
  QColor background;  // as painted, in the dialog's corner
  QColor text;        // the palette's text colour
};

// Runs `open`, which waits in a modal dialog; once the dialog shows, looks at it and gives
// it `answer`.
Seen dialog_seen(const std::function<void()>& open, const std::function<void(QWidget*)>& answer) {
  Seen seen;
  QTimer watch;
  watch.setInterval(10);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog == nullptr || !dialog->isVisible()) return;
    seen = {dialog->grab().toImage().pixelColor(2, 2), dialog->palette().color(QPalette::WindowText)};
    answer(dialog);
  });
  watch.start();
  open();
  return seen;
}

TEST(DarkDialogs, TheColourChooserIsDarkAndAnswersTheColourChosen) {
  std::optional<Rgb> chosen;
  const Seen seen = dialog_seen([&] { chosen = ask_colour(nullptr); },
                                [](QWidget* dialog) {
                                  auto* colours = qobject_cast<QColorDialog*>(dialog);
                                  ASSERT_NE(colours, nullptr);
                                  colours->setCurrentColor(QColor(255, 128, 0));
                                  colours->accept();
                                });
  EXPECT_EQ(seen.background, QColor(BG_MAIN));
  EXPECT_EQ(seen.text, QColor(TEXT_CAPTION));
  EXPECT_EQ(chosen, (Rgb{255, 128, 0}));
}

TEST(DarkDialogs, TheWarningBeforeSendingIsDark) {
  bool yes = true;
  const Seen seen = dialog_seen([&] { yes = ask_plain(nullptr, "Send onto the network?", "Send 12 universes?"); },
                                [](QWidget* dialog) { dialog->close(); });
  EXPECT_EQ(seen.background, QColor(BG_MAIN));
  EXPECT_EQ(seen.text, QColor(TEXT_CAPTION));
  EXPECT_FALSE(yes) << "closed, not confirmed";
}

}  // namespace
}  // namespace lumivane
