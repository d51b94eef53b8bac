/*
 * Shows what the loader read from follow.txt and remembers what was asked of the next rows.
 * reload() records whether the error line is wanted and files a request; the rows come back later
 * through post_to(this) into show_rows(). That method rebuilds the tree, restores the selection by
 * id, refreshes 取消关注 and passes the rows to the callback set with on_rows_shown().
 */
#include "gui/follow_panel.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

#include "follow/followed.h"
#include "gui/post_to.h"
#include "window/follow_presses.h"
#include "window/follow_texts.h"

namespace {

// The order must match the header labels and the count of 3 set in the constructor. ID is also
// read back: selected_id() takes the creator's id from that cell's text.
enum Column { NAME, ID, LAST_SYNC };

QString text_of(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

}  // namespace

FollowPanel::FollowPanel(std::filesystem::path follow_file)
    : list_(new QTreeWidget),
      name_entry_(new QLineEdit),
      follow_btn_(new QPushButton(text_of(FOLLOW_TEXT))),
      unfollow_btn_(new QPushButton(text_of(UNFOLLOW_TEXT))),
      sync_all_btn_(new QPushButton(text_of(SYNC_ALL_TEXT))),
      rows_(std::move(follow_file), post_to(this), [this](FollowedRows rows) { show_rows(rows); }) {
    list_->setColumnCount(3);
    list_->setHeaderLabels({text_of(FOLLOW_NAME_COLUMN), text_of(FOLLOW_ID_COLUMN), text_of(FOLLOW_LAST_SYNC_COLUMN)});
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->header()->setStretchLastSection(true);
    name_entry_->setPlaceholderText(text_of(FOLLOW_NAME_PLACEHOLDER));
    name_entry_->setToolTip(text_of(FOLLOW_NAME_TIP));

    auto* buttons = new QGridLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(name_entry_, 0, 0, 1, 2);
    buttons->addWidget(follow_btn_, 1, 0);
    buttons->addWidget(unfollow_btn_, 1, 1);
    buttons->addWidget(sync_all_btn_, 2, 0, 1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);

    unfollow_btn_->setEnabled(false);
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { unfollow_btn_->setEnabled(selected_id().has_value()); });
    reload();
}

// The loader, a member, waits for a read under way before the widgets go.
FollowPanel::~FollowPanel() = default;

void FollowPanel::reload(bool report_error) {
    // Joined, not assigned: after reload(true), a plain reload() before the rows arrive must not
    // cancel the wish for the error line.
    report_error_ = report_error_ || report_error;
    rows_.request();
}

void FollowPanel::show_rows(const FollowedRows& rows) {
    // Taken before clear() drops the items. The id is kept, not the row number, since an edit of
    // the file can move the creator.
    const std::optional<std::string> selected = selected_id();
    list_->clear();
    for (const FollowedRow& row : rows.rows) {
        const FollowedCells cells = followed_cells(row);
        auto* item = new QTreeWidgetItem(list_);
        item->setText(NAME, text_of(cells.name));
        item->setText(ID, text_of(cells.id));
        item->setText(LAST_SYNC, text_of(cells.last_sync));
        if (selected && *selected == row.creator.id) item->setSelected(true);
    }
    list_->resizeColumnToContents(NAME);
    list_->resizeColumnToContents(ID);
    // The creator selected before may no longer be listed.
    unfollow_btn_->setEnabled(selected_id().has_value());
    // Reset before the callback runs, so that a reload(true) made inside it counts for the next
    // rows.
    const bool report_error = std::exchange(report_error_, false);
    if (rows_shown_) rows_shown_(rows, report_error);
}

std::optional<std::string> FollowPanel::selected_id() const {
    const auto items = list_->selectedItems();
    if (items.isEmpty()) return std::nullopt;
    return items.front()->text(ID).toStdString();
}
