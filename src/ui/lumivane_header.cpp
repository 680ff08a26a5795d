// SPDX-License-Identifier: Apache-2.0
#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>

#include "fonts/faces.h"
#include "imaging/qt_image.h"
#include "platform/resource_path.h"
#include "ui/app_version.h"
#include "ui/help_windows.h"
#include "ui/shortcut_keys.h"
#include "ui/link_url.h"
#include "ui/lumivane_app.h"
#include "ui/monitor_panels.h"
#include "ui/panels/record_bar.h"
#include "ui/panels/run_status_line.h"
#include "ui/plain_text.h"
#include "ui/theme.h"

namespace lumivane {

namespace {

// Builds the part of the main window that stays put above the scrolling panels: a header row with
// logo, game button, help buttons and protocol choice, then the control bar, the run status line
// and the record bar. create_fixed_header calls the other create_ methods, each of which returns a
// widget without a parent that gets one when it joins a layout. The controls are left in the
// window's member pointers, which the constructor goes on to use, so the header has to be built
// before the shortcuts, the address list and the events opener. The engine and the panels object
// must exist before any of this runs.
constexpr int HEADER_HEIGHT = 80;
constexpr QSize LOGO_BOX{280, 80};
// Leaves a margin inside LOGO_BOX of 10 pixels left and right, (280 - 260) / 2, and 5 above and
// below, (80 - 70) / 2, once the label centres the picture.
constexpr QSize LOGO_FIT{260, 70};

// The header logo: a picture that opens the maker's page when clicked.
class LinkLabel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  // QLabel has no clicked signal, so the release of the left button stands for the click; other
  // buttons do nothing.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) QDesktopServices::openUrl(QUrl(QString::fromUtf8(LINK_URL)));
  }
};

// Gives a null pixmap when the picture cannot be read, which create_logo takes as the cue for its
// text. A larger picture shrinks until both sides fit: 520x100 becomes 260x50, while 400x200 is
// bound by its height and becomes 140x70.
QPixmap fitted_logo() {
  const QImage logo(QString::fromStdString(resource_path("assets/logo.png").string()));
  if (logo.isNull()) return {};
  // Both sides have to fit. A 200x90 picture is narrow enough but too tall, so it is still
  // reduced, to 155x70.
  if (logo.width() <= LOGO_FIT.width() && logo.height() <= LOGO_FIT.height()) {
    return QPixmap::fromImage(logo);  // never enlarged
  }
  // The resize the game's pictures go through: sharper lettering than Qt's filter.
  return QPixmap::fromImage(resize_picture(logo, logo.size().scaled(LOGO_FIT, Qt::KeepAspectRatio)));
}

// The invader needs an emoji font, which the package only recommends; without one the
// game's enemy picture stands in rather than a missing-glyph box.
void show_invader(QPushButton* button) {
  // This character lies beyond the 16-bit range, so it needs a char32_t here and becomes two units
  // in the QString; fromUcs4 makes that pair from the count of 1, with no terminator needed.
  constexpr char32_t INVADER = U'\U0001F47E';
  const QPixmap enemy(QString::fromStdString(resource_path("assets/game_enemy.png").string()));
  // The character is also used when the picture is missing, even if the font cannot draw it, so
  // the button is not left blank.
  if (draws_every(button->font(), std::u32string_view(&INVADER, 1)) || enemy.isNull()) {
    button->setText(QString::fromUcs4(&INVADER, 1));
    return;
  }
  // The picture is as tall as a line of the button's font, so it takes about the room the
  // character would.
  const int side = QFontMetrics(button->font()).height();
  button->setIcon(QIcon(enemy));
  button->setIconSize(QSize(side, side));
}

}  // namespace

QWidget* LumivaneApp::create_logo() {
  auto* box = new QWidget;
  box->setFixedSize(LOGO_BOX);
  box->setStyleSheet(QString("background: %1;").arg(BG_LOGO));
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  // With a picture the label opens the maker's page on a click; the text that replaces a missing
  // one is a plain QLabel and does not react.
  const QPixmap logo = fitted_logo();
  if (!logo.isNull()) {
    logo_label = new LinkLabel(box);
    logo_label->setPixmap(logo);
    logo_label->setCursor(Qt::PointingHandCursor);
  } else {
    logo_label = new QLabel("VELLORA WORKS", box);
    logo_label->setFont(ui_font(Face::Impact, 20));
    logo_label->setStyleSheet(QString("color: %1; background: %2;").arg(TEXT_LOGO, BG_LOGO));
  }
  logo_label->setAlignment(Qt::AlignCenter);
  layout->addWidget(logo_label);
  return box;
}

QWidget* LumivaneApp::create_help_buttons() {
  auto* box = new QWidget;
  box->setStyleSheet(QString("background: %1;").arg(BG_HEADER));
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  layout->addStretch(1);
  const QFont font = ui_font(Face::Arial, 8);
  // Captures by reference, which holds because it is called just within this method, while the
  // font, box and layout still exist.
  const auto add = [&](const QString& text, const QString& tip) {
    auto* button = new QPushButton(text, box);
    button->setFont(font);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(flat_button_style(BG_CONTROL, TEXT_CAPTION, font));
    set_plain_tooltip(*button, tip);
    layout->addWidget(button);
    return button;
  };
  btn_manual = add("Manual", with_key("The manual, in a window of its own", KEY_MANUAL));
  btn_about = add("About", "The version, the licence and the maker's page");
  // No click is connected here: set_events_opener, called later by the constructor, does that
  // along with the tooltip. A second connection here would open the window twice per click.
  btn_events = add("Events", "");  // its tooltip names its key (set_events_opener)
  layout->addStretch(1);
  connect(btn_manual, &QPushButton::clicked, this, [this] { open_manual(this); });
  connect(btn_about, &QPushButton::clicked, this, [this] { show_about(this); });
  return box;
}

QWidget* LumivaneApp::create_protocol_box() {
  auto* box = new QWidget;
  box->setStyleSheet(QString("background: %1;").arg(BG_HEADER));
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addStretch(1);
  auto* caption = new QLabel("PROTOCOL", box);
  caption->setFont(ui_font(Face::Arial, 8));
  caption->setStyleSheet(QString("color: %1;").arg(TEXT_NOTE));
  layout->addWidget(caption);
  // The group is exclusive by default, so checking one protocol unchecks the other.
  protocol_group_ = new QButtonGroup(box);
  // The chosen protocol shows a bright dot in a bright ring, the other an empty dim ring:
  // a darker grey on the header's dark ground was all but invisible.
  const QString radio_style =
      QString(
          "QRadioButton { color: %2; background: %1; }"
          "QRadioButton::indicator { width: 10px; height: 10px; border-radius: 7px; }"
          "QRadioButton::indicator:checked { border: 2px solid %3; background: qradialgradient(cx:0.5, "
          "cy:0.5, radius:0.5, fx:0.5, fy:0.5, stop:0 %3, stop:0.55 %3, stop:0.65 %1, stop:1 %1); }"
          "QRadioButton::indicator:unchecked { border: 2px solid %4; background: %1; }")
          .arg(BG_HEADER, TEXT_PROTOCOL, TEXT_BRIGHT, TEXT_NOTE);
  const auto add_choice = [&](const QString& text, Protocol protocol, const QString& tip) {
    auto* radio = new QRadioButton(text, box);
    radio->setFont(ui_font(Face::Arial, 10, true));
    radio->setStyleSheet(radio_style);
    // Set before the signal is connected, so showing the stored protocol does not count as a
    // choice. A call to choose_protocol now would come before the panels have their content, which
    // the constructor creates after the header.
    radio->setChecked(engine_->settings().protocol_mode.load() == protocol);
    set_plain_tooltip(*radio, tip);
    // A switch makes both buttons emit toggled: from Art-Net to sACN, the first reports false and
    // the second true. Testing `on` lets the new choice through once.
    connect(radio, &QRadioButton::toggled, this, [this, protocol](bool on) {
      if (on) panels_->choose_protocol(protocol);  // read at the next START
    });
    protocol_group_->addButton(radio);
    layout->addWidget(radio);
    return radio;
  };
  radio_artnet = add_choice("Art-Net", Protocol::ArtNet,
                            "Listen on port 6454; the generator and tools send ArtDmx (read at START; "
                            "Space chooses)");
  radio_sacn = add_choice("sACN", Protocol::sACN,
                          "Listen on port 5568 and join the universes' multicast groups; the generator and tools "
                          "send E1.31 (read at START; Space chooses)");
  // sACN runs join the viewed universes' multicast groups; some networks do not want IGMP joins.
  auto* join = new QCheckBox("Join multicast", box);
  join->setObjectName("chk_multicast");
  join->setFont(ui_font(Face::Arial, 8));
  join->setStyleSheet(QString("QCheckBox { color: white; background: %1; }").arg(BG_HEADER));
  // Also set before connecting, so filling in the stored value does not write it back.
  join->setChecked(engine_->settings().join_multicast.load());
  set_plain_tooltip(*join, "In an sACN run, join the multicast groups of the viewed universes (IGMP); off where joins are "
                   "unwelcome");
  connect(join, &QCheckBox::toggled, this, [this](bool on) { engine_->settings().join_multicast.store(on); });
  layout->addWidget(join);
  layout->addStretch(1);
  return box;
}

QWidget* LumivaneApp::create_control_bar() {
  auto* bar = new QWidget;
  bar->setObjectName("control_bar");
  bar->setStyleSheet(QString("#control_bar { background: %1; }").arg(BG_CONTROL));
  // A plain QWidget needs this attribute to paint its style sheet background reliably. The
  // #control_bar selector keeps that background from spreading to the child controls.
  bar->setAttribute(Qt::WA_StyledBackground, true);
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(10, 8, 10, 8);
  layout->setSpacing(4);

  const QFont button_font = ui_font(Face::Arial, 12, true);
  btn_start = new QPushButton("START", bar);
  btn_stop = new QPushButton("STOP", bar);
  for (QPushButton* button : {btn_start, btn_stop}) {
    button->setFont(button_font);
    button->setFixedWidth(char_width(*button, 12) + 12);
    button->setCursor(Qt::PointingHandCursor);
    layout->addWidget(button);
  }
  // Before the first run the idle STOP shows its running colour; after a STOP it is dimmed.
  colour_run_buttons(COLOR_START, COLOR_STOP);
  // The Stop key obeys this too, since bind_main_keys clicks a button just when it is enabled.
  // From the first run on, paint_run_buttons switches the two so that one is enabled at a time.
  btn_stop->setEnabled(false);
  set_plain_tooltip(*btn_start, with_key("Start monitoring on the chosen address in the chosen protocol", KEY_START));
  set_plain_tooltip(*btn_stop, with_key("Stop the run: listening, sending, recording and replaying end", KEY_STOP));
  connect(btn_start, &QPushButton::clicked, this, [this] { start_app(); });
  connect(btn_stop, &QPushButton::clicked, this, [this] { stop_app(); });

  layout->addStretch(1);
  auto* caption = new QLabel("My IP:", bar);
  caption->setFont(ui_font(Face::Arial, 9));
  caption->setStyleSheet(QString("color: %1; background: %2;").arg(TEXT_CAPTION, BG_CONTROL));
  layout->addWidget(caption);
  // Starts empty; the constructor fills it through show_my_ip after the header is built, and again
  // if the host look-up answers with addresses. START reads the selected entry's data at the
  // moment of the click.
  combo_ip = new QComboBox(bar);
  combo_ip->setEditable(false);  // choose only, never type
  combo_ip->setFont(ui_font(Face::Arial, 9));
  combo_ip->setFixedWidth(char_width(*combo_ip, 16) + 24);
  combo_ip->setAccessibleName("My IP");
  set_plain_tooltip(*combo_ip, "The address to listen on and send from: 0.0.0.0 is every interface, 127.0.0.1 this "
                       "machine only");
  // The list is wider than the box: its entries name their interfaces.
  combo_ip->view()->setMinimumWidth(char_width(*combo_ip, 30));
  // The activated signal comes from the operator's own pick, not from show_my_ip setting the
  // index, and it comes even when the current entry is picked again. That matters for the first
  // entry: its index 0 looks like the default, so without this flag a late look-up could replace a
  // deliberate choice.
  connect(combo_ip, &QComboBox::activated, this, [this] { address_chosen_ = true; });
  layout->addSpacing(5);
  layout->addWidget(combo_ip);
  layout->addSpacing(5);
  return bar;
}

void LumivaneApp::create_fixed_header(QVBoxLayout* parent) {
  auto* header = new QWidget;
  header->setObjectName("header");
  header->setStyleSheet(QString("#header { background: %1; }").arg(BG_HEADER));
  header->setAttribute(Qt::WA_StyledBackground, true);
  header->setFixedHeight(HEADER_HEIGHT);
  // Children without a tooltip of their own, such as the logo, show this one as well.
  set_plain_tooltip(*header, QString("Lumivane %1").arg(APP_VERSION));  // the version, out of the layout's way
  auto* layout = new QHBoxLayout(header);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(create_logo());

  btn_game = new QPushButton(header);
  btn_game->setFont(ui_font(Face::Arial, 12));
  // Needs the font set above, as it decides whether the character can be drawn and how large the
  // picture is.
  show_invader(btn_game);
  btn_game->setCursor(Qt::PointingHandCursor);
  // Reached by Tab, never by a click: a Space meant for something else must not open the game.
  btn_game->setFocusPolicy(Qt::TabFocus);
  set_plain_tooltip(*btn_game, "A hidden arcade game, in a window of its own; it shares nothing with the monitor");
  // The button's text is a lone symbol, or nothing when the picture stands in, so a screen reader
  // needs a name.
  btn_game->setAccessibleName("Hidden game");
  btn_game->setStyleSheet(QString("QPushButton { color: %2; background: %1; border: none; }"
                                  "QPushButton:pressed { color: %3; background: %1; }")
                              .arg(BG_HEADER, TEXT_GAME_BUTTON, COLOR_ACTIVE));
  connect(btn_game, &QPushButton::clicked, this, [this] { open_hidden_game(); });
  layout->addSpacing(5);
  layout->addWidget(btn_game);
  layout->addSpacing(5);
  // Takes up the spare width, which keeps the help buttons and protocol box at the right edge.
  layout->addStretch(1);
  layout->addWidget(create_help_buttons());
  layout->addSpacing(8);
  layout->addWidget(create_protocol_box());
  layout->addSpacing(10);

  parent->addWidget(header);
  parent->addWidget(create_control_bar());
  // The status line and record bar are both handed the engine, which ~LumivaneApp destroys before
  // its child widgets, so their destructors must not use it. show_running calls both without a
  // null test, so they have to exist before a run can start.
  status_line = new RunStatusLine(*engine_);
  parent->addWidget(status_line);
  record_bar = new RecordBar(*engine_);
  parent->addWidget(record_bar);
}

}  // namespace lumivane
