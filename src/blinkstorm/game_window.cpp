// SPDX-License-Identifier: Apache-2.0
#include "blinkstorm/game_window.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "blinkstorm/game_colours.h"
#include "blinkstorm/game_fonts.h"
#include "blinkstorm/game_texts.h"

namespace lumivane::blinkstorm {

namespace {

constexpr const char* LINK_URL = LUMIVANE_LINK_URL;
constexpr int INFO_BAR_H = HEIGHT - CANVAS_H;
const QPoint RETRY_CENTRE{WIDTH / 2, HEIGHT / 2 + 180};

BgImage handle(const QImage& image, BgImage which) { return image.isNull() ? BgImage::empty : which; }

}  // namespace

const char* link_url() { return LINK_URL; }

RandomSource& shared_random() {
  static StdRandomSource source;
  return source;
}

// The 800 x 860 drawing surface: shows the last drawn frame and passes the pointer on.
class GameCanvas : public QWidget {
 public:
  explicit GameCanvas(BlinkstormGame& game, QWidget* parent) : QWidget(parent), game_(game) {
    setFixedSize(WIDTH, CANVAS_H);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    game_.render_canvas(painter);
  }
  void mouseMoveEvent(QMouseEvent* event) override { game_.pointer_moved(event->position().toPoint()); }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) game_.pointer_pressed(event->position().toPoint());
  }
  void leaveEvent(QEvent*) override { unsetCursor(); }

 private:
  BlinkstormGame& game_;
};

BlinkstormGame::BlinkstormGame(QWidget* parent, GameOptions options)
    : QWidget(parent, Qt::Window),
      options_(std::move(options)),
      random_(options_.random ? *options_.random : shared_random()),
      images_(shared_game_images(options_.asset_dir)),
      frame_(WIDTH, CANVAS_H, QImage::Format_ARGB32_Premultiplied) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Blinkstorm - Lumivane V2.0 Special \U0001F47E"));
  setFixedSize(WIDTH, HEIGHT);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(INFO_BAR_BG));
  setPalette(palette);
  setFocusPolicy(Qt::StrongFocus);
  frame_.fill(Qt::transparent);

  timer_owner_ = new QObject(this);
  tick_timer_ = new QTimer(timer_owner_);
  tick_timer_->setSingleShot(true);
  tick_timer_->setTimerType(Qt::PreciseTimer);
  connect(tick_timer_, &QTimer::timeout, this, [this] { model_->update_loop(); });

  GameHost& host = *this;
  model_ = std::make_unique<GameModel>(host, random_, options_.clock,
                                       handle(images_->img_bg_normal, BgImage::normal),
                                       handle(images_->img_bg_boss, BgImage::boss));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  build_info_bar();
  layout->addWidget(f_info_);
  canvas_ = new GameCanvas(*this, this);
  layout->addWidget(canvas_);

  model_->spawn_enemies();
  model_->update_loop();
}

BlinkstormGame::~BlinkstormGame() { stop_timers(); }

void BlinkstormGame::build_info_bar() {
  f_info_ = new QWidget(this);
  f_info_->setFixedHeight(INFO_BAR_H);
  f_info_->setStyleSheet(QStringLiteral("background-color: black;"));
  auto* bar = new QHBoxLayout(f_info_);
  bar->setContentsMargins(10, 5, 10, 5);
  bar->setSpacing(0);

  const auto make_label = [this](const QString& text, const char* colour, const QFont& font) {
    auto* label = new QLabel(text, f_info_);
    label->setFont(font);
    label->setStyleSheet(
        QStringLiteral("color: %1; background-color: %2;").arg(QLatin1String(colour), QLatin1String(INFO_BAR_BG)));
    return label;
  };
  lbl_score_ =
      make_label(QString::fromStdString(score_text(0)), SCORE_TEXT, ui_font(Face::Consolas, 16, true));
  lbl_level_ =
      make_label(QString::fromStdString(level_text(1)), LEVEL_TEXT, ui_font(Face::Consolas, 16, true));
  lbl_level_->setContentsMargins(10, 0, 10, 0);
  lbl_lives_ = make_label(QString::fromStdString(lives_text(3)), LIVES_TEXT, ui_font(Face::Arial, 14));
  lbl_lives_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  bar->addWidget(lbl_score_);
  bar->addStretch(1);
  bar->addWidget(lbl_lives_);
  bar->addWidget(lbl_level_);
}

QWidget* BlinkstormGame::canvas() const { return canvas_; }

void BlinkstormGame::render_canvas(QPainter& painter) const {
  painter.fillRect(QRect(0, 0, WIDTH, CANVAS_H), to_qcolor(model_->canvas_bg));
  painter.drawImage(QPoint(0, 0), frame_);
  painter_.paint_pickup_texts(painter, *model_);
}

QImage BlinkstormGame::canvas_image() const {
  QImage image(WIDTH, CANVAS_H, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  render_canvas(painter);
  return image;
}

void BlinkstormGame::draw() {
  frame_.fill(Qt::transparent);
  {
    QPainter painter(&frame_);
    painter_.paint_scene(painter, *model_, *images_, random_, model_->now());
  }
  if (canvas_) canvas_->update();
}

void BlinkstormGame::arm_tick(int delay_ms) {
  if (tick_timer_) tick_timer_->start(delay_ms);
}

void BlinkstormGame::arm_timer(int delay_ms, std::function<void()> action) {
  if (!timer_owner_) return;
  // The timer lives on timer_owner_, so closing the window cancels it. What it changes may
  // show at once, also while the tick loop stands still after a game over.
  QTimer::singleShot(delay_ms, timer_owner_, [this, action = std::move(action)] {
    action();
    if (canvas_) canvas_->update();
  });
}

void BlinkstormGame::create_retry_button() {
  auto* button = new QPushButton(QStringLiteral("RETRY"), canvas_);
  button->setFont(ui_font(Face::Arial, 24, true));
  button->setFocusPolicy(Qt::NoFocus);  // the space bar keeps shooting, never presses it
  button->setFlat(true);
  button->setCursor(Qt::ArrowCursor);
  button->setStyleSheet(QStringLiteral(
      "QPushButton { background-color: #4CAF50; color: white; border: none; padding: 10px 20px; }"));
  button->adjustSize();
  QRect geometry = button->geometry();
  geometry.moveCenter(RETRY_CENTRE);
  button->move(geometry.topLeft());
  connect(button, &QPushButton::clicked, this, [this] { model_->restart_game(); });
  button->show();
  retry_btn_ = button;
}

void BlinkstormGame::remove_retry_button() {
  if (retry_btn_) {
    retry_btn_->hide();
    retry_btn_->deleteLater();  // its own click is still being delivered
  }
  retry_btn_ = nullptr;
}

void BlinkstormGame::set_score_label(const std::string& text) {
  lbl_score_->setText(QString::fromStdString(text));
}

void BlinkstormGame::set_level_label(const std::string& text) {
  lbl_level_->setText(QString::fromStdString(text));
}

void BlinkstormGame::set_lives_label(const std::string& text) {
  lbl_lives_->setText(QString::fromStdString(text));
}

bool BlinkstormGame::link_shown() const { return model_->ending_link_shown() && !images_->img_logo.isNull(); }

void BlinkstormGame::open_link() {
  const QUrl url(QString::fromUtf8(LINK_URL));
  if (options_.open_url) {
    options_.open_url(url);
  } else {
    QDesktopServices::openUrl(url);  // a browser that does not open is not reported
  }
}

void BlinkstormGame::pointer_moved(QPoint position) {
  if (link_shown() && painter_.logo_rect(*images_).contains(position)) {
    canvas_->setCursor(Qt::PointingHandCursor);
  } else {
    canvas_->unsetCursor();
  }
}

void BlinkstormGame::pointer_pressed(QPoint position) {
  if (!link_shown()) return;
  if (painter_.logo_rect(*images_).contains(position) || painter_.contact_rect().contains(position))
    open_link();
}

void BlinkstormGame::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Left:
      model_->keys.left = true;
      break;
    case Qt::Key_Right:
      model_->keys.right = true;
      break;
    case Qt::Key_Space:
      model_->shoot_trigger();  // auto-repeated presses shoot too
      break;
    default:
      QWidget::keyPressEvent(event);
  }
}

void BlinkstormGame::keyReleaseEvent(QKeyEvent* event) {
  // X11 sends a release before every auto-repeated press; only the real release counts.
  if (event->isAutoRepeat()) return;
  switch (event->key()) {
    case Qt::Key_Left:
      model_->keys.left = false;
      break;
    case Qt::Key_Right:
      model_->keys.right = false;
      break;
    default:
      QWidget::keyReleaseEvent(event);
  }
}

// The release of a key let go while another window has the keyboard never comes here;
// without these the ship would keep moving once the game is back in front. A window that
// holds no focus widget (none was clicked since it opened) only learns it lost the keyboard
// from WindowDeactivate, never from a focus-out, so both let go.
void BlinkstormGame::focusOutEvent(QFocusEvent* event) {
  model_->keys = {};
  QWidget::focusOutEvent(event);
}

bool BlinkstormGame::event(QEvent* event) {
  if (event->type() == QEvent::WindowDeactivate) model_->keys = {};
  return QWidget::event(event);
}

void BlinkstormGame::closeEvent(QCloseEvent* event) {
  model_->close();
  stop_timers();
  event->accept();
}

void BlinkstormGame::stop_timers() {
  delete timer_owner_;  // cancels the tick and every pending one-shot timer with it
  timer_owner_ = nullptr;
  tick_timer_ = nullptr;
}

}  // namespace lumivane::blinkstorm
