#include "gui/follow_panel.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "follow/followed.h"

namespace {

enum Column { NAME, ID, LAST_SYNC };

QString text_of(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

FollowPanel::FollowPanel(std::filesystem::path follow_file)
    : follow_file_(std::move(follow_file)),
      list_(new QTreeWidget),
      name_entry_(new QLineEdit),
      follow_btn_(new QPushButton(QStringLiteral("关注"))),
      unfollow_btn_(new QPushButton(QStringLiteral("取消关注"))),
      sync_all_btn_(new QPushButton(QStringLiteral("同步全部"))) {
    list_->setColumnCount(3);
    list_->setHeaderLabels({QStringLiteral("名称"), QStringLiteral("用户ID"), QStringLiteral("上次同步")});
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->header()->setStretchLastSection(true);
    name_entry_->setPlaceholderText(QStringLiteral("名称（可选）"));
    name_entry_->setToolTip(QStringLiteral("关注时记下的名称；关注的是“用户ID”一栏中的ID"));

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

std::optional<std::string> FollowPanel::reload() {
    const std::optional<std::string> selected = selected_id();
    const FollowedRows rows = read_followed_rows(follow_file_);
    list_->clear();
    for (const FollowedRow& row : rows.rows) {
        auto* item = new QTreeWidgetItem(list_);
        item->setText(NAME, text_of(row.creator.name));
        item->setText(ID, text_of(row.creator.id));
        item->setText(LAST_SYNC, row.last_sync.empty() ? QStringLiteral("—") : text_of(row.last_sync));
        if (selected && *selected == row.creator.id) item->setSelected(true);
    }
    list_->resizeColumnToContents(NAME);
    list_->resizeColumnToContents(ID);
    unfollow_btn_->setEnabled(selected_id().has_value());
    return rows.error;
}

std::optional<std::string> FollowPanel::selected_id() const {
    const auto items = list_->selectedItems();
    if (items.isEmpty()) return std::nullopt;
    return items.front()->text(ID).toStdString();
}
