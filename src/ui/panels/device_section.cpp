// SPDX-License-Identifier: Apache-2.0
#include "ui/panels/device_section.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>
#include <utility>

#include "ui/panels/section_frame.h"
#include "ui/theme.h"
#include "ui/plain_text.h"

namespace lumivane {

namespace {

// Every row the same fixed height, whatever the font asks for.
class FixedRowHeight : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), DeviceSection::ROW_HEIGHT};
  }
};

}  // namespace

DeviceSection::DeviceSection(std::function<void()> send_poll, QWidget* parent) : QGroupBox(parent) {
  style_section(*this, "4. Device List", numbered_section_look());
  QWidget* body = section_body(*this, 5);
  auto* column = section_column(body);

  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 5);
  btn_poll = new QPushButton("\U0001F50D Refresh Devices (ArtPoll)", body);
  btn_poll->setFont(ui_font(Face::Arial, 9));
  set_plain_tooltip(*btn_poll, "Ask every Art-Net node to answer (ArtPoll); polls follow every 3 s while a run is up");
  btn_poll->setCursor(Qt::PointingHandCursor);
  btn_poll->setStyleSheet(flat_button_style(BG_FIELD, TEXT_BRIGHT, btn_poll->font()));
  connect(btn_poll, &QPushButton::clicked, this, [send_poll = std::move(send_poll)] { send_poll(); });
  row->addWidget(btn_poll);
  row->addStretch(1);
  column->addLayout(row);

  // A light, flat table with grey headings, as the rest of the window's themed widgets.
  // Model and view: a redraw costs the rows that changed, and the view lays out and
  // paints only the rows on screen, however many devices are listed.
  tree_dev = new QTreeView(body);
  model = new DeviceListModel(tree_dev);
  tree_dev->setModel(model);
  // A node's row expands to its ports; devices known only from their data have none. The
  // branches are drawn in the address column, so that the State column keeps its width.
  tree_dev->setRootIsDecorated(true);
  tree_dev->setTreePosition(1);
  tree_dev->setUniformRowHeights(true);
  tree_dev->setItemsExpandable(true);
  tree_dev->setAccessibleName("Device List");
  tree_dev->setAccessibleDescription("Every device seen; arrow keys move, Right opens a node's ports");
  tree_dev->setItemDelegate(new FixedRowHeight(tree_dev));
  tree_dev->setFont(ui_font(Face::Arial, 9));
  tree_dev->header()->setFont(ui_font(Face::Arial, 9, true));
  tree_dev->setStyleSheet(
      QString("QTreeView { background: %1; color: %2; border: 1px solid %3; }"
              "QTreeView::item:selected { background: %4; color: %5; }"
              "QHeaderView::section { background: %6; color: %2; border: none; "
              "border-right: 1px solid %3; border-bottom: 1px solid %3; padding: 2px 4px; }")
          .arg(TABLE_BG, TABLE_TEXT, TABLE_LINE, TABLE_SELECTED_BG, TABLE_SELECTED_TEXT, TABLE_HEADING_BG));
  for (int i = 0; i < DeviceListModel::COLUMN_COUNT; ++i)
    tree_dev->setColumnWidth(i, DeviceListModel::column_width(i));
  tree_dev->header()->setStretchLastSection(true);
  tree_dev->header()->setSectionsMovable(false);
  tree_dev->ensurePolished();
  tree_dev->header()->ensurePolished();
  // The node report runs past the section's width: the horizontal scroll bar is always
  // there, so that the table shows its eight rows whether it is needed or not.
  tree_dev->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  const int frame = 2 * tree_dev->frameWidth();
  tree_dev->setFixedHeight(tree_dev->header()->sizeHint().height() + VISIBLE_ROWS * ROW_HEIGHT + frame +
                           tree_dev->horizontalScrollBar()->sizeHint().height());
  column->addWidget(tree_dev);
}

void DeviceSection::_refresh_tree(DeviceChanges changes, double now) { model->apply(std::move(changes), now); }

}  // namespace lumivane
