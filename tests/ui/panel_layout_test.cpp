// SPDX-License-Identifier: Apache-2.0
#include <gmock/gmock.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QSlider>
#include <QTreeView>
#include <algorithm>

#include "app_fixture.h"
#include "ui/panels/device_section.h"
#include "ui/panels/elided_label.h"
#include "ui/panels/generator_panel.h"
#include "ui/panels/grid_canvas.h"
#include "ui/panels/pixel_canvas.h"
#include "ui/panels/pixel_section.h"
#include "ui/panels/spin_field.h"
#include "ui/panels/traffic_section.h"
#include "ui/panels/value_slider.h"
#include "ui/panels/wave_canvas.h"
#include "ui/panels/wave_section.h"
#include "ui/theme.h"

namespace lumivane {
namespace {

using testing::AppFixture;
using ::testing::ElementsAre;
using testing::painted_colour;

using PanelLayout = AppFixture;

std::vector<QGroupBox*> sections_top_to_bottom(QWidget* scroll_frame) {
  auto sections = scroll_frame->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly);
  std::sort(sections.begin(), sections.end(), [](QGroupBox* a, QGroupBox* b) { return a->y() < b->y(); });
  return {sections.begin(), sections.end()};
}

TEST_F(PanelLayout, SectionsComeInOrderWithTheirTitlesAndTitleFonts) {
  struct Expected {
    const char* title;
    int points;
    bool bold;
  };
  const Expected expected[] = {{"RU Dovuro (Sender / Broadcast)", 12, true},
                               {"Replay", 8, false},
                               {"1. Universe Traffic", 12, true},
                               {"2. Pixel Grid (First 170 Pixels)", 12, true},
                               {"3. Dimmer Pulse (10 Channels Stacked)", 12, true},
                               {"4. Device List", 12, true},
                               {"5. System Log", 8, false},
                               {"6. External Link (Binary via UDP)", 8, false},
                               {"7. Snapshot and Hold (sACN)", 8, false}};
  const auto sections = sections_top_to_bottom(app_.scroll_frame);
  ASSERT_EQ(sections.size(), std::size(expected));
  for (std::size_t i = 0; i < sections.size(); ++i) {
    SCOPED_TRACE(expected[i].title);
    EXPECT_EQ(sections[i]->title(), expected[i].title);
    EXPECT_EQ(sections[i]->font().families().value(0), "Arial");
    EXPECT_EQ(sections[i]->font().pointSize(), expected[i].points);
    EXPECT_EQ(sections[i]->font().bold(), expected[i].bold);
  }
  EXPECT_TRUE(sections[6]->isAncestorOf(app_.system_log()->log_area())) << "the log view sits in section 5";
  EXPECT_TRUE(sections[7]->isAncestorOf(panels_.entry_json_ip));
}

TEST_F(PanelLayout, EverySectionFitsTheWindowWidth) {
  // The window is 540 px wide and never wider; a section wider than the scroll area's
  // view would have its right end, the generator's START button included, cut off.
  EXPECT_LE(app_.scroll_frame->width(), app_.canvas->viewport()->width());
  for (QGroupBox* section : sections_top_to_bottom(app_.scroll_frame)) {
    SCOPED_TRACE(section->title().toStdString());
    EXPECT_LE(section->geometry().right(), app_.canvas->viewport()->width() - 12);
  }
}

TEST_F(PanelLayout, CanvasesHaveTheirHeights) {
  EXPECT_EQ(panels_.traffic->cv_sub->height(), 75);
  EXPECT_EQ(panels_.traffic->cv_uni->height(), 75);
  EXPECT_EQ(panels_.pixels->cv_pix->height(), 220);
  for (WaveCanvas* strip : panels_.waves->wave_canvases) EXPECT_EQ(strip->height(), WAVE_HEIGHT);
  for (QLabel* label : panels_.waves->wave_labels) EXPECT_EQ(label->height(), WAVE_HEIGHT);
  // Every grid and pixel square is inside its canvas.
  EXPECT_LE(grid_square(15).bottom(), panels_.traffic->cv_sub->height());
  EXPECT_LE(grid_square(7).right(), panels_.traffic->cv_sub->width());
  EXPECT_LE(pixel_square(19).right(), panels_.pixels->cv_pix->width());
  EXPECT_LE(pixel_square(169).bottom(), panels_.pixels->cv_pix->height());
}

// Before the first START the squares are inactive, and the selection the generator and the
// tools act on is outlined already: Sub-Net 0 and Universe 0.
TEST_F(PanelLayout, GridSquaresAreBuiltInactiveWithTheSelectionOutlined) {
  for (GridCanvas* grid : {panels_.traffic->cv_sub, panels_.traffic->cv_uni}) {
    EXPECT_EQ(grid->rects()[0], (SquareLook{COLOR_INACTIVE, COLOR_SELECTED, 3}));
    for (std::size_t i = 1; i < grid->rects().size(); ++i) {
      EXPECT_EQ(grid->rects()[i], (SquareLook{COLOR_INACTIVE, "#555", 1})) << "square " << i;
    }
    // The outline is painted where grid_square() puts it, the canvas around it.
    const Rect first = grid_square(1);
    EXPECT_EQ(painted_colour(grid, {first.x, first.y + 10}), QColor("#555"));
    EXPECT_EQ(painted_colour(grid, {first.x + 5, first.y + 5}), QColor(COLOR_INACTIVE));
    EXPECT_EQ(painted_colour(grid, {first.right() + 2, first.y + 10}), QColor(BG_CANVAS));
  }
}

TEST_F(PanelLayout, PixelSquaresAreBuiltBlackWithGreyOutlines) {
  PixelCanvas* pixels = panels_.pixels->cv_pix;
  for (const PixelColour& pixel : pixels->rects()) EXPECT_EQ(pixel.fill_text(), "#000");
  for (const int p : {0, 19, 20, 169}) {
    SCOPED_TRACE(p);
    const Rect square = pixel_square(p);
    EXPECT_EQ(painted_colour(pixels, {square.x + 10, square.y + 10}), QColor("#000"));
    EXPECT_EQ(painted_colour(pixels, {square.x, square.y + 10}), QColor(PixelCanvas::OUTLINE));
  }
  const Rect last = pixel_square(169);
  EXPECT_EQ(painted_colour(pixels, {last.right() + 15, last.y + 10}), QColor(BG_CANVAS))
      << "row 9 holds 10 pixels";
}

TEST_F(PanelLayout, ShowsItsInitialTexts) {
  EXPECT_EQ(panels_.pixels->lbl_target->text(), "Target: Art-Net [Net:1 Sub:0 Uni:0]");
  EXPECT_EQ(panels_.traffic->spin_net->text(), "1");
  EXPECT_EQ(panels_.waves->spin_start->text(), "1");
  EXPECT_EQ(panels_.generator->spin_amt->text(), "1");
  EXPECT_EQ(panels_.generator->btn_fade->text(), "Fade: OFF");
  EXPECT_EQ(panels_.generator->btn_ai->text(), "START");
  for (Swatch* swatch : panels_.generator->palette_labels) EXPECT_EQ(swatch->background(), "#333");
  EXPECT_EQ(panels_.pixels->check_highlight->text(), "Highlight Mood");
  EXPECT_FALSE(panels_.pixels->check_highlight->isChecked());
  EXPECT_EQ(panels_.waves->check_high_speed->text(), "\u26A1 High Speed (50fps)");
  EXPECT_FALSE(panels_.waves->check_high_speed->isChecked());
  EXPECT_EQ(panels_.devices->btn_poll->text(), "\U0001F50D Refresh Devices (ArtPoll)");
  EXPECT_EQ(panels_.entry_json_ip->text(), "127.0.0.1");
  EXPECT_EQ(panels_.entry_json_port->text().toInt(), wire_.link.port()) << "moved by the fixture from 9000";

  QStringList orders;
  QComboBox* combo = panels_.pixels->combo_color;
  for (int i = 0; i < combo->count(); ++i) orders << combo->itemText(i);
  EXPECT_EQ(orders, QStringList({"RGB", "GRB", "BRG", "RGBW"}));
  EXPECT_EQ(panels_.pixels->combo_color->currentText(), "RGB");
  EXPECT_FALSE(panels_.pixels->combo_color->isEditable());

  QStringList captions;
  for (QLabel* label : app_.scroll_frame->findChildren<QLabel*>()) captions << label->text();
  for (const char* text :
       {"Speed:", "Width:", "Palette:", "(L:Set/R:Clr)", "Amount:", "Net (1-128):", "Sub-Net (0-15)",
        "Universe (0-15)", "Order:", "Start Channel:", "(Click Pixel above to set)",
        "Target IP:", "Port:", "(Sends Binary Data for Blender V2.00)"}) {
    EXPECT_TRUE(captions.contains(text)) << text;
  }
}

TEST_F(PanelLayout, StripsAreBuiltEmptyWithTheirNumbers) {
  for (std::size_t i = 0; i < WAVE_STRIPS; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(panels_.waves->wave_labels[i]->text(), QString::number(i + 1));
    const WaveCanvas* strip = panels_.waves->wave_canvases[i];
    EXPECT_EQ(strip->wave_text(), "0");
    EXPECT_THAT(strip->wave_line(), ElementsAre(WavePoint{0, 0}, WavePoint{0, 0})) << "one point given twice";
    const CanvasLine grid = strip->wave_grid();
    EXPECT_EQ(grid.from, (WavePoint{0, 20}));
    EXPECT_EQ(grid.to, (WavePoint{static_cast<double>(strip->width()), 20})) << "to the strip's right edge";
    EXPECT_EQ(grid.color, "#333");
    EXPECT_EQ(grid.dash_on, 2);
    EXPECT_EQ(grid.dash_off, 2);
  }
  // The midline is painted dashed in "#333" across the whole strip, to its last columns.
  WaveCanvas* strip = panels_.waves->wave_canvases[0];
  ASSERT_GT(strip->width(), 400);
  const QImage image = strip->grab().toImage();
  const auto lit_between = [&image](int from, int to) {
    int lit = 0;
    for (int x = from; x < to; ++x) lit += image.pixelColor(x, 20) == QColor("#333") ? 1 : 0;
    return lit;
  };
  EXPECT_EQ(lit_between(100, 140), 20) << "2 px on, 2 px off";
  EXPECT_GE(lit_between(image.width() - 4, image.width()), 1) << "the dashes reach the right edge";
}

// A full history's line runs to the strip's last pixel column, however wide the window
// made the strip, and follows it when the strip is resized.
TEST_F(PanelLayout, TheWaveReachesTheStripsRightEdge) {
  WaveCanvas* strip = panels_.waves->wave_canvases[0];
  const std::vector<std::uint8_t> samples(WAVE_SAMPLES, 255);
  strip->set_line(samples);
  for (const int width : {strip->width(), 300}) {
    SCOPED_TRACE(width);
    strip->resize(width, strip->height());
    EXPECT_EQ(strip->wave_line().back(), (WavePoint{width - 1.0, 0}));
    const QImage image = strip->grab().toImage();
    EXPECT_EQ(image.pixelColor(width - 1, 0), QColor("#0f0"));
  }
}

// The columns in which a strip's value text left white pixels.
std::pair<int, int> text_columns(WaveCanvas* strip) {
  const QImage image = strip->grab().toImage();
  int first = image.width();
  int last = -1;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 40; ++x) {
      if (image.pixelColor(x, y).lightness() > 200) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
    }
  }
  return {first, last};
}

TEST_F(PanelLayout, ValueTextEndsAtTenPixelsAndNeverLeavesTheStrip) {
  WaveCanvas* strip = panels_.waves->wave_canvases[0];
  const auto [zero_first, zero_last] = text_columns(strip);
  EXPECT_LE(zero_last, WaveCanvas::TEXT_RIGHT) << "its top-right corner, not its top-left, is at (10, 5)";
  EXPECT_GE(zero_first, 2);
  strip->set_value_text("255");
  const auto [first, last] = text_columns(strip);
  EXPECT_GE(first, WaveCanvas::TEXT_MIN_LEFT) << "three digits are shown whole";
  EXPECT_LE(first, WaveCanvas::TEXT_MIN_LEFT + 2);
  EXPECT_GT(last, WaveCanvas::TEXT_RIGHT);
}

TEST_F(PanelLayout, GeneratorControlsHaveTheirRanges) {
  GeneratorPanel* generator = panels_.generator;
  EXPECT_EQ(generator->slider_speed->slider()->minimum(), 0);
  EXPECT_EQ(generator->slider_speed->slider()->maximum(), 30);
  EXPECT_EQ(generator->slider_speed->value(), 2);
  EXPECT_EQ(generator->slider_width->slider()->minimum(), 1);
  EXPECT_EQ(generator->slider_width->slider()->maximum(), 50);
  EXPECT_EQ(generator->slider_width->value(), 5);
  EXPECT_EQ(generator->spin_amt->minimum(), 1);
  EXPECT_EQ(generator->spin_amt->maximum(), 16);
  EXPECT_EQ(panels_.traffic->spin_net->minimum(), 1);
  EXPECT_EQ(panels_.traffic->spin_net->maximum(), 128);
  EXPECT_EQ(panels_.waves->spin_start->minimum(), 1);
  EXPECT_EQ(panels_.waves->spin_start->maximum(), 503);
}

TEST_F(PanelLayout, DeviceTableHasItsColumnsAndShowsEightRowsOf24Pixels) {
  QTreeView* tree = panels_.devices->tree_dev;
  QAbstractItemModel* model = tree->model();
  ASSERT_EQ(model->columnCount(), 5);
  QStringList headings;
  for (int i = 0; i < 5; ++i) {
    headings << model->headerData(i, Qt::Horizontal).toString();
    EXPECT_EQ(model->headerData(i, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignCenter);
  }
  EXPECT_EQ(headings, QStringList({"State", "IP Address", "Device Name", "Manufacturer", "Node Report"}));
  EXPECT_EQ(tree->columnWidth(0), 60);
  EXPECT_EQ(tree->columnWidth(1), 110);
  EXPECT_EQ(tree->columnWidth(2), 170);
  EXPECT_EQ(tree->columnWidth(3), 110);
  EXPECT_GE(tree->columnWidth(4), 200) << "the last column takes what is left of the width";
  EXPECT_TRUE(tree->rootIsDecorated()) << "a node's row expands to its ports";
  EXPECT_EQ(tree->font().families().value(0), "Arial");
  EXPECT_EQ(tree->font().pointSize(), 9);
  EXPECT_TRUE(tree->header()->font().bold());
  EXPECT_EQ(tree->header()->font().pointSize(), 9);

  std::vector<DeviceRow> rows;
  for (int i = 0; i < 12; ++i) rows.push_back({"10.0.0." + std::to_string(i), {"Node", "???", i % 2 == 0}});
  panels_.devices->_refresh_tree({0, rows, {}});
  testing::process_events();
  const QRect row = tree->visualRect(model->index(0, 0));
  EXPECT_EQ(row.height(), DeviceSection::ROW_HEIGHT);
  EXPECT_EQ(tree->viewport()->height(), 8 * DeviceSection::ROW_HEIGHT);
  const auto alignment = [&](int column) {
    return model->index(0, column).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
  };
  EXPECT_EQ(alignment(0), Qt::AlignCenter) << "State is centred";
  for (int column = 1; column < 5; ++column) {
    EXPECT_EQ(alignment(column) & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
  }
}

}  // namespace
}  // namespace lumivane
