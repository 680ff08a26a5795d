// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <QLineEdit>

#include "app_fixture.h"
#include "ui/panels/generator_panel.h"
#include "ui/panels/spin_field.h"
#include "ui/panels/traffic_section.h"
#include "ui/panels/wave_section.h"

namespace lumivane {
namespace {

using testing::AppFixture;
using testing::type_into;

class SpinFields : public AppFixture {
 protected:
  struct Box {
    const char* name;
    SpinField* field;
    const AtomicReading& setting;
  };
  std::vector<Box> boxes() {
    return {{"Net", panels_.traffic->spin_net, engine_.settings().monitor_net},
            {"Start Channel", panels_.waves->spin_start, engine_.settings().pulse_start_ch},
            {"Amount", panels_.generator->spin_amt, engine_.output_settings().ai_amount}};
  }
};

TEST_F(SpinFields, TypedTextIsStoredAsItReadsOnEveryEdit) {
  struct Case {
    const char* typed;
    std::optional<std::int64_t> reading;
  };
  const Case cases[] = {
      {"7", 7},
      {"600", 600},  // beyond the arrows' range, taken as typed
      {"0", 0},
      {"-3", -3},  // below it too
      {"2.9", 2},
      {"-2.9", -2},  // a decimal by its whole part
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"1x", std::nullopt},
  };
  for (const Box& box : boxes()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(box.name) + " typed '" + c.typed + "'");
      type_into(box.field, c.typed);
      EXPECT_EQ(box.field->text(), c.typed) << "the text stays as typed";
      EXPECT_EQ(box.setting.load(), c.reading);
    }
  }
}

// A box sized for its digits but not for its frame and margins shows "1…" for 100: every
// box in the window has room for its largest value.
TEST_F(SpinFields, EveryBoxShowsItsLargestValueWhole) {
  const QList<SpinField*> fields = app_.findChildren<SpinField*>();
  ASSERT_GE(fields.size(), 7) << "Net, Start Channel, Amount, sACN priority, TTL, sync address, hold priority";
  for (SpinField* field : fields) {
    const QString largest = QString::number(field->maximum());
    SCOPED_TRACE("the box for 1 to " + largest.toStdString());
    field->set_value(field->maximum());
    field->clearFocus();
    EXPECT_EQ(field->shown_text().toStdString(), largest.toStdString());
  }
}

TEST_F(SpinFields, EveryKeystrokeCountsWithoutAnApplyStep) {
  SpinField* net = panels_.traffic->spin_net;
  type_into(net, "1");
  type_into(net, "");
  EXPECT_EQ(engine_.settings().monitor_net.load(), std::nullopt) << "emptied while retyping";
  QKeyEvent two(QEvent::KeyPress, Qt::Key_2, Qt::NoModifier, "2");
  QApplication::sendEvent(net, &two);
  EXPECT_EQ(engine_.settings().monitor_net.load(), 2);
  QKeyEvent five(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, "5");
  QApplication::sendEvent(net, &five);
  EXPECT_EQ(engine_.settings().monitor_net.load(), 25);
}

TEST_F(SpinFields, ArrowsStepWithinTheRange) {
  struct Case {
    const char* typed;
    int steps;
    const char* shown;
  };
  const Case cases[] = {
      {"5", 1, "6"},     {"5", -1, "4"},     {"1", -1, "1"},  // never below the low end
      {"600", 1, "503"}, {"600", -1, "503"},                  // back into the range from beyond it
      {"", 1, "1"},      {"abc", -1, "1"},                    // from unreadable text to the low end
      {"502", 5, "503"},
  };
  SpinField* start = panels_.waves->spin_start;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.typed + "' by " + std::to_string(c.steps));
    type_into(start, c.typed);
    start->stepBy(c.steps);
    EXPECT_EQ(start->text(), c.shown);
    EXPECT_EQ(engine_.settings().pulse_start_ch.load(), QString(c.shown).toInt());
  }
}

TEST_F(SpinFields, ArrowKeysStepLikeTheArrowButtons) {
  SpinField* amount = panels_.generator->spin_amt;
  type_into(amount, "16");
  QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
  QApplication::sendEvent(amount, &up);
  EXPECT_EQ(amount->text(), "16");
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QApplication::sendEvent(amount, &down);
  EXPECT_EQ(amount->text(), "15");
  EXPECT_EQ(engine_.output_settings().ai_amount.load(), 15);
}

TEST_F(SpinFields, SetValueShowsNumbersBeyondTheRange) {
  SpinField* start = panels_.waves->spin_start;
  start->set_value(677);
  EXPECT_EQ(start->text(), "677");
  EXPECT_EQ(engine_.settings().pulse_start_ch.load(), 677);
}

TEST_F(SpinFields, LeavingTheFieldKeepsWhatWasTyped) {
  SpinField* net = panels_.traffic->spin_net;
  type_into(net, "300");
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(net, &out);
  EXPECT_EQ(net->text(), "300");
  EXPECT_EQ(engine_.settings().monitor_net.load(), 300);
}

// A slip of the finger in Amount must not leave ")000" in the box: a number too long for
// it shows its start and an ellipsis while the box is not being edited, whole in the tooltip.
TEST_F(SpinFields, TextTooLongForTheBoxIsElidedWithTheWholeInTheTooltip) {
  SpinField* amount = panels_.generator->spin_amt;
  const int width = amount->width();
  type_into(amount, "3000000000");
  amount->clearFocus();
  EXPECT_EQ(amount->text(), "3000000000") << "the text itself stays as typed";
  EXPECT_EQ(engine_.output_settings().ai_amount.load(), 3000000000LL);
  const QString shown = amount->shown_text();
  EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
  EXPECT_TRUE(QString("3000000000").startsWith(shown.chopped(1))) << shown.toStdString();
  EXPECT_GE(shown.size(), 2) << "at least one digit shows";
  EXPECT_EQ(amount->findChild<QLineEdit*>()->toolTip(), "3000000000");
  EXPECT_EQ(amount->width(), width) << "the box keeps its width";

  type_into(amount, "16");
  amount->clearFocus();
  EXPECT_EQ(amount->shown_text(), "16");
  EXPECT_EQ(amount->findChild<QLineEdit*>()->toolTip(), "") << "no tooltip while the text fits";
}

}  // namespace
}  // namespace lumivane
