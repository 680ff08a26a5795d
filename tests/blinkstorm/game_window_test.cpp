// SPDX-License-Identifier: Apache-2.0
#include "blinkstorm/game_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "blinkstorm/game_driver.h"
#include "blinkstorm/game_fonts.h"
#include "blinkstorm/game_painter.h"
#include "blinkstorm/game_texts.h"
#include "blinkstorm/open_hidden_game.h"

namespace lumivane::blinkstorm {
namespace {

// One application for the whole run. It is never destroyed: tearing it down among the
// other statics at exit crashes inside Qt.
void ensure_app() {
  static QApplication* app = nullptr;
  if (app) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "blinkstorm_ui_tests";
  static char* argv[] = {name, nullptr};
  app = new QApplication(argc, argv);
}

QColor pixel(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

// A game window on a manual clock and scripted chance; its own tick timer is never let run
// (no event loop), so each test drives the ticks itself.
class GameWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_app();
    ASSERT_TRUE(assets_.isValid());
  }

  BlinkstormGame* open(const std::filesystem::path& asset_dir) {
    GameOptions options;
    options.asset_dir = asset_dir;
    options.clock = [this] { return now_; };
    options.random = &random_;
    options.open_url = [this](const QUrl& url) { opened_.push_back(url.toString()); };
    game_ = new BlinkstormGame(nullptr, options);
    return game_;
  }
  std::filesystem::path empty_dir() const { return assets_.path().toStdString(); }
  std::filesystem::path full_assets() const { return BLINKSTORM_SOURCE_ASSETS; }
  void add_picture(const char* name, QColor colour) const {
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(assets_.filePath(name), "PNG"));
  }
  void tick() {
    now_ += 0.02;
    game_->model().update_loop();
  }

  void TearDown() override { delete game_.data(); }

  QTemporaryDir assets_;
  double now_ = 500.0;
  testing::ScriptedRandom random_;
  std::vector<QString> opened_;
  QPointer<BlinkstormGame> game_;
};

TEST_F(GameWindow, WindowBarAndCanvasAsLaidOut) {
  BlinkstormGame* game = open(empty_dir());
  EXPECT_EQ(game->windowTitle(), QStringLiteral("Blinkstorm - Lumivane V2.0 Special \U0001F47E"));
  EXPECT_EQ(game->size(), QSize(800, 900));
  EXPECT_EQ(game->minimumSize(), game->maximumSize());
  EXPECT_TRUE(game->testAttribute(Qt::WA_DeleteOnClose));
  EXPECT_TRUE(game->isWindow());
  game->show();
  EXPECT_EQ(game->canvas()->geometry(), QRect(0, 40, 800, 860));
  EXPECT_EQ(game->score_label()->text(), "SCORE: 0");
  EXPECT_EQ(game->level_label()->text(), "LV: 1");
  EXPECT_EQ(game->lives_label()->text(), QString::fromUtf8("\u2764\uFE0F\u2764\uFE0F\u2764\uFE0F"));
  EXPECT_LT(game->score_label()->geometry().left(), game->lives_label()->geometry().left());
  EXPECT_LT(game->lives_label()->geometry().right(), game->level_label()->geometry().left());
  EXPECT_EQ(game->level_label()->geometry().right(), 800 - 10 - 1);

  game->model().lives = 4;
  game->model().damage_player(4);
  EXPECT_EQ(game->lives_label()->text(), "");
}

TEST_F(GameWindow, WithoutPicturesEverythingIsDrawnAsShapesAndTheFlashShowsBehindTheStars) {
  BlinkstormGame* game = open(empty_dir());
  const GameImages& images = game->images();
  EXPECT_TRUE(images.img_bg_normal.isNull() && images.img_player.isNull() && images.img_logo.isNull());
  EXPECT_TRUE(images.boss_rotations.empty());
  GameModel& m = game->model();
  EXPECT_EQ(m.current_bg_img, BgImage::empty);

  m.stars = {{600, 500, 3}, {610, 500, 1}};
  m.enemy_speed = 0;
  m.enemies = {{100, 100, 1}};
  m.enemy_bullets = {{300, 600, 0, 0}};
  tick();
  QImage frame = game->canvas_image();
  EXPECT_EQ(pixel(frame, 400, 500), QColor("#050505"));
  EXPECT_EQ(pixel(frame, 610, 501), QColor("#555555"));  // the star fell by its size
  EXPECT_EQ(pixel(frame, 124, 124), QColor("#ff0000"));  // enemy circle
  EXPECT_EQ(pixel(frame, 400, 825), QColor("#00ff00"));  // ship triangle
  EXPECT_EQ(pixel(frame, 300, 600), QColor("#00ffff"));  // enemy shot

  m.damage_player(1);
  tick();
  frame = game->canvas_image();
  EXPECT_EQ(pixel(frame, 400, 500), QColor("#550000"));
  EXPECT_EQ(pixel(frame, 610, 502), QColor("#555555"));
}

TEST_F(GameWindow, EnemyCirclesSitOnWholePixelsAsThePicturesDo) {
  BlinkstormGame* game = open(empty_dir());
  GameModel& m = game->model();
  m.enemy_speed = 0;
  const auto drawn_at = [&](double x) {
    m.stars.clear();
    m.enemies = {{x, 100, 1}};
    tick();
    return game->canvas_image().copy(80, 90, 100, 80);
  };
  struct Case {
    double x;
    double whole;  // where the picture would go: the nearest pixel, halves away from zero
  };
  for (const Case c : {Case{100.5, 101}, Case{100.4, 100}, Case{100.75, 101}}) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(drawn_at(c.x), drawn_at(c.whole));
  }
}

TEST_F(GameWindow, GameOverOverlayIsA75PercentStippleAndRetryRestarts) {
  BlinkstormGame* game = open(empty_dir());
  game->show();
  GameModel& m = game->model();
  m.lives = 1;
  m.enemies.clear();
  m.is_leveling_up = true;
  m.stars.clear();
  m.damage_player(1);
  tick();
  ASSERT_TRUE(m.game_over);
  const QImage frame = game->canvas_image();
  // Over the flashing background three of every four pixels are black.
  int black = 0;
  for (int y = 600; y < 604; ++y) {
    for (int x = 100; x < 108; ++x) {
      const QColor c = pixel(frame, x, y);
      EXPECT_TRUE(c == QColor("#000000") || c == QColor("#550000")) << x << "," << y;
      black += c == QColor("#000000");
    }
  }
  EXPECT_EQ(black, 24);
  int red = 0;
  for (int x = 250; x < 550; ++x) red += pixel(frame, x, 400) == QColor("#ff0000");
  EXPECT_GT(red, 20);  // "GAME OVER"

  QPushButton* retry = game->retry_button();
  ASSERT_NE(retry, nullptr);
  EXPECT_EQ(retry->text(), "RETRY");
  EXPECT_EQ(retry->parentWidget(), game->canvas());
  EXPECT_LE(std::abs(retry->geometry().center().x() - 400), 1);
  EXPECT_LE(std::abs(retry->geometry().center().y() - 630), 1);
  EXPECT_EQ(retry->focusPolicy(), Qt::NoFocus);

  QTest::mouseClick(retry, Qt::LeftButton);
  EXPECT_FALSE(m.game_over);
  EXPECT_EQ(m.enemies.size(), 30u);
  EXPECT_EQ(game->lives_label()->text(), QString::fromStdString(lives_text(3)));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(game->retry_button(), nullptr);
  EXPECT_TRUE(game->canvas()->findChildren<QPushButton*>().isEmpty());
}

TEST_F(GameWindow, OnlyTheFormationBackgroundKeepsItForTheBossWave) {
  add_picture("game_bg.png", QColor("#123456"));
  BlinkstormGame* game = open(empty_dir());
  GameModel& m = game->model();
  m.level = 3;
  m.spawn_enemies();
  tick();
  EXPECT_FALSE(m.bg_transition);
  const QImage frame = game->canvas_image();
  EXPECT_EQ(pixel(frame, 100, 500), QColor("#123456"));
  EXPECT_EQ(pixel(frame, 400, 200), QColor("#a020f0"));  // the boss as a purple block
}

TEST_F(GameWindow, OnlyTheBossBackgroundSlidesInOverAPlainBlock) {
  add_picture("game_bg_boss.png", QColor("#345612"));
  add_picture("game_player.png", QColor("#000000"));
  QFile garbage(assets_.filePath("game_player.png"));
  ASSERT_TRUE(garbage.open(QIODevice::WriteOnly | QIODevice::Truncate));
  garbage.write("not a picture at all");
  garbage.close();

  BlinkstormGame* game = open(empty_dir());
  EXPECT_TRUE(game->images().img_player.isNull());  // unreadable counts as missing
  GameModel& m = game->model();
  m.level = 3;
  m.spawn_enemies();
  tick();
  ASSERT_TRUE(m.bg_transition);
  const QImage frame = game->canvas_image();
  EXPECT_EQ(pixel(frame, 100, 5), QColor("#345612"));
  EXPECT_EQ(pixel(frame, 100, 500), QColor("#220000"));
}

TEST_F(GameWindow, PicturesLoadAtTheirSizesAndCoverTheFlash) {
  BlinkstormGame* game = open(full_assets());
  const GameImages& images = game->images();
  EXPECT_EQ(images.img_bg_normal.size(), QSize(800, 860));
  EXPECT_EQ(images.img_bg_boss.size(), QSize(800, 860));
  EXPECT_EQ(images.img_player.size(), QSize(50, 40));
  EXPECT_EQ(images.img_enemy.size(), QSize(48, 48));
  EXPECT_EQ(images.img_bullet.size(), QSize(6, 18));
  EXPECT_EQ(images.img_ufo.size(), QSize(50, 25));
  EXPECT_EQ(images.img_explosion.size(), QSize(64, 64));
  EXPECT_EQ(images.img_logo.size(), QSize(200, 50));
  EXPECT_EQ(images.img_heart.size(), QSize(30, 30));
  EXPECT_EQ(images.img_power.size(), QSize(30, 30));
  EXPECT_EQ(images.img_beam_item.size(), QSize(30, 30));
  ASSERT_EQ(images.boss_rotations.size(), 36u);
  EXPECT_EQ(images.boss_rotations[0].size(), QSize(300, 220));
  EXPECT_EQ(images.boss_rotations[9].size(), QSize(220, 300));
  EXPECT_GT(images.boss_rotations[4].width(), 300);
  EXPECT_EQ(images.boss_rotations[4].pixelColor(0, 0).alpha(), 0);

  GameModel& m = game->model();
  m.enemies.clear();
  m.is_leveling_up = true;
  tick();
  const QColor before = pixel(game->canvas_image(), 400, 500);
  m.damage_player(1);
  tick();
  EXPECT_EQ(pixel(game->canvas_image(), 400, 500), before);
}

// Each window would otherwise hold its own tens of megabytes of boss turns.
TEST_F(GameWindow, OpenWindowsShareOnePictureSetWhichIsLoadedAfreshOnceAllClosed) {
  const auto player_colour = [](const BlinkstormGame& game) {
    const QImage& player = game.images().img_player;
    return player.pixelColor(player.width() / 2, player.height() / 2);
  };
  GameOptions options;
  options.asset_dir = empty_dir();
  add_picture("game_player.png", Qt::red);
  auto first = std::make_unique<BlinkstormGame>(nullptr, options);
  add_picture("game_player.png", Qt::blue);
  auto second = std::make_unique<BlinkstormGame>(nullptr, options);
  EXPECT_EQ(&first->images(), &second->images());
  EXPECT_EQ(player_colour(*second), QColor(Qt::red));

  first.reset();
  second.reset();
  const BlinkstormGame third(nullptr, options);
  EXPECT_EQ(player_colour(third), QColor(Qt::blue));
}

TEST_F(GameWindow, EndingLogoIsALinkWithAHandOverTheLogoOnly) {
  BlinkstormGame* game = open(full_assets());
  game->show();
  GameModel& m = game->model();
  m.level = 3;
  m.spawn_enemies();
  m.do_game_clear_seq();
  m.ending.anim_state = ANIM_JAPANESE;
  m.ending.anim_char_idx = m.ending.anim_jp_full.size();
  m.ending.anim_last_tick = now_ - 1.0;
  tick();
  ASSERT_EQ(m.ending.anim_state, ANIM_DONE);
  tick();
  QWidget* canvas = game->canvas();
  QTest::mouseMove(canvas, QPoint(400, 680));
  EXPECT_EQ(canvas->cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseMove(canvas, QPoint(400, 720));
  EXPECT_EQ(canvas->cursor().shape(), Qt::ArrowCursor);
  QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(400, 680));
  QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(400, 720));
  QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(400, 600));
  EXPECT_EQ(opened_, (std::vector<QString>{link_url(), link_url()}));
  EXPECT_EQ(QString::fromUtf8(link_url()), QStringLiteral(LUMIVANE_LINK_URL));
}

TEST_F(GameWindow, NoLinkBeforeTheTextsAreOutOrWithoutALogo) {
  for (const bool with_logo : {true, false}) {
    SCOPED_TRACE(with_logo);
    BlinkstormGame* game = open(with_logo ? full_assets() : empty_dir());
    GameModel& m = game->model();
    m.level = 3;
    m.spawn_enemies();
    m.do_game_clear_seq();
    if (!with_logo) m.ending.anim_state = ANIM_DONE;
    tick();
    QTest::mouseClick(game->canvas(), Qt::LeftButton, {}, QPoint(400, 680));
    QTest::mouseClick(game->canvas(), Qt::LeftButton, {}, QPoint(400, 720));
    EXPECT_TRUE(opened_.empty());
    delete game;
  }
}

TEST_F(GameWindow, ArrowsSetFlagsAndEverySpacePressShootsAutoRepeatIncluded) {
  BlinkstormGame* game = open(empty_dir());
  GameModel& m = game->model();
  QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
  QApplication::sendEvent(game, &left);
  EXPECT_TRUE(m.keys.left);
  QKeyEvent repeat_release(QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier, QString(), true);
  QApplication::sendEvent(game, &repeat_release);
  EXPECT_TRUE(m.keys.left);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier);
  QApplication::sendEvent(game, &release);
  EXPECT_FALSE(m.keys.left);
  QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
  QApplication::sendEvent(game, &right);
  EXPECT_TRUE(m.keys.right);

  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
  QKeyEvent repeated(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
  QApplication::sendEvent(game, &space);
  QApplication::sendEvent(game, &repeated);
  QApplication::sendEvent(game, &repeated);
  EXPECT_EQ(m.bullets.size(), 3u);
}

TEST_F(GameWindow, LosingTheKeyboardLetsGoOfTheArrows) {
  BlinkstormGame* game = open(empty_dir());
  GameModel& m = game->model();
  for (const int key : {Qt::Key_Left, Qt::Key_Right}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(game, &press);
  }
  ASSERT_TRUE(m.keys.left && m.keys.right);
  QFocusEvent lost(QEvent::FocusOut, Qt::ActiveWindowFocusReason);  // another window came to the front
  QApplication::sendEvent(game, &lost);
  EXPECT_FALSE(m.keys.left);
  EXPECT_FALSE(m.keys.right);
}

// As a desktop does it: the game in front takes the arrows, then another window comes to
// the front while they are held, and their release goes to that window. Under a window
// manager the game can be active without holding the focus itself; it then hears only
// WindowDeactivate, no focus-out.
TEST_F(GameWindow, AnotherWindowComingToTheFrontLetsGoOfTheArrows) {
  for (const bool focused : {true, false}) {
    SCOPED_TRACE(focused ? "the game holds the focus" : "no focus widget");
    BlinkstormGame* game = open(empty_dir());
    game->show();
    game->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(game));
    if (!focused) game->clearFocus();
    GameModel& m = game->model();
    for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Right}) QTest::keyPress(game, key);
    ASSERT_TRUE(m.keys.left && m.keys.right);

    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Right}) QTest::keyRelease(&other, key);
    EXPECT_FALSE(m.keys.left);
    EXPECT_FALSE(m.keys.right);
    delete game_.data();
  }
}

TEST_F(GameWindow, ClosingStopsTheLoopAndItsTimersWhileAnotherGamePlaysOn) {
  auto closed_reads = std::make_shared<int>(0);
  auto open_reads = std::make_shared<int>(0);
  const auto make = [this](std::shared_ptr<int> reads) {
    GameOptions options;
    options.asset_dir = empty_dir();
    options.clock = [reads] {
      ++*reads;
      return steady_seconds();
    };
    auto* game = new BlinkstormGame(nullptr, options);
    game->show();
    return QPointer<BlinkstormGame>(game);
  };
  QPointer<BlinkstormGame> closing = make(closed_reads);
  QPointer<BlinkstormGame> playing = make(open_reads);
  closing->model().damage_player(1);  // the flash timer is pending
  closing->model().enemies.clear();   // the next tick arms the wave timer
  QTest::qWait(60);
  ASSERT_TRUE(closing->model().is_leveling_up);

  closing->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(closing.isNull());
  const int reads_at_close = *closed_reads;
  const int playing_before = *open_reads;
  QTest::qWait(250);
  EXPECT_EQ(*closed_reads, reads_at_close);
  EXPECT_GT(*open_reads, playing_before + 5);
  delete playing.data();
}

TEST_F(GameWindow, OpenHiddenGameMakesOneMoreWindowOwnedByTheParent) {
  QWidget main_window;
  open_hidden_game(&main_window);
  open_hidden_game(&main_window);
  const auto games = main_window.findChildren<BlinkstormGame*>();
  ASSERT_EQ(games.size(), 2);
  EXPECT_NE(&games[0]->model(), &games[1]->model());
  EXPECT_TRUE(games[0]->isWindow());
  EXPECT_FALSE(games[0]->isModal());
}

// After the clear the ending keeps its frame and paints only the firing beam's strip again.
// Every frame of the ending must come out as a full paint makes it: with the beam flickering,
// with the overheat countdown running out part way, without pictures. The reference painter
// paints a tick of play in between, after which it keeps no ending frame; it lives as long as
// the other because Qt outlines large type a little differently from one painter to the next.
TEST(GamePaint, EndingFramesEqualAFullPaint) {
  ensure_app();
  struct Case {
    const char* name;
    bool pictures;
    bool beam;
  };
  for (const Case& c : {Case{"pictures, beam firing", true, true}, Case{"pictures, overheat ends", true, false},
                        Case{"shapes, beam firing", false, true}}) {
    SCOPED_TRACE(c.name);
    const GameImages images = c.pictures ? load_game_images(BLINKSTORM_SOURCE_ASSETS) : GameImages{};
    testing::Game game(c.pictures ? BgImage::normal : BgImage::empty);
    GameModel& m = game.model;
    m.level = 2;
    m.spawn_enemies();
    for (int i = 0; i < 8; ++i) m.explosions.push_back({100.0 + i * 80, 300, 15});
    m.boss = Boss{250, 60, BOSS_W, BOSS_H, 300, 350, 1, 0};
    m.weapon_level = 3;
    m.player_x = 380;  // the beam crosses both texts
    m.beam_active = c.beam;
    m.beam_cooldown_end = c.beam ? 0 : game.host.now + 2;
    m.do_game_clear_seq();

    const auto paint = [&](const GamePainter& painter, unsigned seed) {
      QImage layer(WIDTH, CANVAS_H, QImage::Format_ARGB32_Premultiplied);
      layer.fill(Qt::transparent);
      QPainter p(&layer);
      StdRandomSource random(seed);  // the same beam look for both painters
      painter.paint_scene(p, m, images, random, game.host.now);
      return layer;
    };
    const GamePainter keeping;
    const GamePainter reference;
    int done_frames = 0;  // the logo and its link too
    for (unsigned tick = 0; done_frames < 20; ++tick) {
      ASSERT_LT(tick, 800u) << "the ending did not finish";
      game.host.now += 0.02;
      m.ending.step(game.host.now);
      const QImage kept = paint(keeping, tick);
      m.game_clear = false;
      paint(reference, tick);
      m.game_clear = true;
      if (kept != paint(reference, tick)) {
        ADD_FAILURE() << "frame " << tick << " in state " << m.ending.anim_state;
        break;
      }
      done_frames += m.ending.anim_state == ANIM_DONE;
    }
  }
}

TEST(GameFonts, StandInsRenderLatinAndJapaneseGlyphs) {
  ensure_app();
  const auto render = [](const QFont& font, const QString& text) {
    QImage image(80, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(image.rect(), Qt::AlignCenter, text);
    return image;
  };
  const auto inked = [](const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) count += image.pixelColor(x, y) != QColor(Qt::black);
    }
    return count;
  };
  const QFont arial = canvas_font(Face::Arial, 16, true);
  const QFont consolas = canvas_font(Face::Consolas, 16, true);
  EXPECT_EQ(arial.pixelSize(), 21);
  EXPECT_NE(QFontInfo(arial).family(), QString());
  EXPECT_TRUE(QFontInfo(consolas).fixedPitch());
  // Distinct glyphs, not the same missing-glyph box twice.
  for (const QFont& font : {arial}) {
    const QImage gu = render(font, QString::fromUtf8("ぐ"));
    const QImage ro = render(font, QString::fromUtf8("ロ"));
    EXPECT_GT(inked(gu), 20);
    EXPECT_NE(gu, ro);
  }
  EXPECT_GT(inked(render(consolas, "SCORE")), 20);
}

}  // namespace
}  // namespace lumivane::blinkstorm
