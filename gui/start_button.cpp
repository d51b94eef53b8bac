#include "gui/start_button.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>

#include "runlog/runlog.h"
#include "util/text.h"
#include "util/whole_number.h"

namespace {
std::string entry_text(const QLineEdit& entry) { return entry.text().toStdString(); }
}  // namespace

void start_download(const QLineEdit& user_id_entry, const QLineEdit& max_pages_entry, const QCheckBox& sync_check,
                    const QSpinBox& jobs_box, LogView* text_widget, const CrawlStarter& start_crawl) {
    std::string user_id = trim_white_space(entry_text(user_id_entry));
    if (user_id.empty()) {
        log_info("[ERR] 用户ID不能为空！", text_widget);
        return;
    }

    long long max_pages = 0;
    const std::string limit_text = trim_white_space(entry_text(max_pages_entry));
    if (!limit_text.empty()) {
        if (const auto limit = parse_whole_number(limit_text)) {
            max_pages = *limit;
        } else {
            log_info("[WARN] 最大页数输入无效，默认下载全部页数", text_widget);
        }
    }

    CrawlOptions options;
    options.user_id = std::move(user_id);
    options.max_pages = max_pages;
    options.text_widget = text_widget;
    options.sync = sync_check.isChecked();
    options.jobs = jobs_box.value();
    start_crawl(std::move(options));
}
