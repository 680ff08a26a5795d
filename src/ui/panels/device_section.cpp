#include "ui/panels/device_section.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui/panels/section_frame.h"
#include "ui/theme.h"

namespace lumivane {

namespace {

struct Column {
  const char* heading;
  int width;
  Qt::Alignment alignment;
};

// stat, ip, name, mfg
constexpr Column COLUMNS[] = {{"State", 60, Qt::AlignCenter},
                              {"IP Address", 110, Qt::AlignLeft | Qt::AlignVCenter},
                              {"Device Name", 170, Qt::AlignLeft | Qt::AlignVCenter},
                              {"Manufacturer", 110, Qt::AlignLeft | Qt::AlignVCenter}};

// Every row the same fixed height, whatever the font asks for.
class FixedRowHeight : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), DeviceSection::ROW_HEIGHT};
  }
};

}  // namespace

QString device_state_text(const DeviceInfo& info) {
  return info.is_sender ? "\U0001F4E1 TX" : "\U0001F7E2 Online";
}

DeviceSection::DeviceSection(std::function<void()> send_poll, QWidget* parent) : QGroupBox(parent) {
  style_section(*this, "4. Device List", numbered_section_look());
  QWidget* body = section_body(*this, 5);
  auto* column = section_column(body);

  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 5);
  btn_poll = new QPushButton("\U0001F50D Refresh Devices (ArtPoll)", body);
  btn_poll->setFont(ui_font(Face::Arial, 9));
  btn_poll->setFocusPolicy(Qt::NoFocus);
  btn_poll->setCursor(Qt::PointingHandCursor);
  btn_poll->setStyleSheet(flat_button_style(BG_FIELD, TEXT_BRIGHT, btn_poll->font()));
  connect(btn_poll, &QPushButton::clicked, this, [send_poll = std::move(send_poll)] { send_poll(); });
  row->addWidget(btn_poll);
  row->addStretch(1);
  column->addLayout(row);

  // A light, flat table with grey headings, as the rest of the window's themed widgets.
  tree_dev = new QTreeWidget(body);
  tree_dev->setColumnCount(static_cast<int>(std::size(COLUMNS)));
  tree_dev->setRootIsDecorated(false);
  tree_dev->setUniformRowHeights(true);
  tree_dev->setItemsExpandable(false);
  tree_dev->setFocusPolicy(Qt::NoFocus);
  tree_dev->setItemDelegate(new FixedRowHeight(tree_dev));
  tree_dev->setFont(ui_font(Face::Arial, 9));
  tree_dev->header()->setFont(ui_font(Face::Arial, 9, true));
  tree_dev->setStyleSheet(
      QString("QTreeWidget { background: %1; color: %2; border: 1px solid %3; }"
              "QTreeWidget::item:selected { background: %4; color: %5; }"
              "QHeaderView::section { background: %6; color: %2; border: none; "
              "border-right: 1px solid %3; border-bottom: 1px solid %3; padding: 2px 4px; }")
          .arg(TABLE_BG, TABLE_TEXT, TABLE_LINE, TABLE_SELECTED_BG, TABLE_SELECTED_TEXT, TABLE_HEADING_BG));
  QStringList headings;
  for (const Column& c : COLUMNS) headings << c.heading;
  tree_dev->setHeaderLabels(headings);
  for (int i = 0; i < static_cast<int>(std::size(COLUMNS)); ++i) {
    tree_dev->setColumnWidth(i, COLUMNS[i].width);
    tree_dev->headerItem()->setTextAlignment(i, Qt::AlignCenter);
  }
  tree_dev->header()->setStretchLastSection(true);
  tree_dev->header()->setSectionsMovable(false);
  tree_dev->ensurePolished();
  tree_dev->header()->ensurePolished();
  const int frame = 2 * tree_dev->frameWidth();
  tree_dev->setFixedHeight(tree_dev->header()->sizeHint().height() + VISIBLE_ROWS * ROW_HEIGHT + frame);
  column->addWidget(tree_dev);
}

void DeviceSection::_refresh_tree(const std::vector<DeviceRow>& devices) {
  tree_dev->clear();
  QList<QTreeWidgetItem*> rows;
  rows.reserve(static_cast<qsizetype>(devices.size()));
  for (const DeviceRow& device : devices) {
    auto* item = new QTreeWidgetItem(
        QStringList{device_state_text(device.info), QString::fromStdString(device.ip),
                    QString::fromStdString(device.info.name), QString::fromStdString(device.info.mfg)});
    for (int i = 0; i < static_cast<int>(std::size(COLUMNS)); ++i)
      item->setTextAlignment(i, COLUMNS[i].alignment);
    rows.push_back(item);
  }
  tree_dev->addTopLevelItems(rows);
}

}  // namespace lumivane
