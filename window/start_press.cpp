#include "window/start_press.h"

#include "links/profile_link.h"
#include "runlog/runlog.h"
#include "util/text.h"
#include "util/whole_number.h"

std::optional<CrawlOptions> read_start_press(const PressInputs& inputs, LogView* text_widget) {
    std::string user_id = trim_white_space(inputs.user_id);
    if (user_id.empty()) {
        log_info("[ERR] 用户ID不能为空！", text_widget);
        return std::nullopt;
    }
    if (const auto problem = user_text_problem(user_id)) {
        log_info("[ERR] " + *problem, text_widget);
        return std::nullopt;
    }

    long long max_pages = 0;
    const std::string limit_text = trim_white_space(inputs.max_pages);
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
    options.sync = inputs.sync;
    options.jobs = inputs.jobs;
    return options;
}
