#include "gui/start_button.h"

#include <QLineEdit>

#include <exception>
#include <thread>

#include "util/whole_number.h"
#include "crawl/crawl.h"
#include "runlog/runlog.h"
#include "util/text.h"

namespace {
std::string entry_text(const QLineEdit& entry) { return entry.text().toStdString(); }
}  // namespace

void start_download(const QLineEdit& user_id_entry, const QLineEdit& max_pages_entry, LogView* text_widget,
                    const CrawlStarter& start_crawl) {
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

    start_crawl(std::move(user_id), max_pages, text_widget);
}

void start_download_btn_click(const QLineEdit& user_id_entry, const QLineEdit& max_pages_entry,
                              LogView* text_widget) {
    start_download(user_id_entry, max_pages_entry, text_widget, start_crawl_worker);
}

void start_crawl_worker(std::string user_id, long long max_pages, LogView* text_widget) {
    std::thread([user_id = std::move(user_id), max_pages, text_widget] {
        // A crawl reports its own failures and is not meant to throw; should something escape
        // all the same, it ends this crawl only, not the window and the other crawls.
        try {
            crawl_kuaishou_videos(user_id, max_pages, text_widget);
        } catch (const std::exception& e) {
            try {
                log_info(std::string("[ERR] 爬取意外中断：") + e.what(), text_widget);
            } catch (...) {
            }
        } catch (...) {
        }
    }).detach();
}
