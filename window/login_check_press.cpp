#include "window/login_check_press.h"

#include <variant>
#include <vector>

#include "crawl/login_check.h"
#include "follow/follow_file.h"
#include "runlog/runlog.h"
#include "util/text.h"

std::string press_check_login(const std::string& user_id_text, const std::filesystem::path& follow_file,
                              LogView* text_widget, std::stop_token stop) {
    std::vector<std::string> users;
    if (std::string id = trim_white_space(user_id_text); !id.empty()) {
        users.push_back(std::move(id));
    } else {
        auto read = read_follow_file(follow_file);
        if (const auto* error = std::get_if<FollowFileError>(&read)) {
            log_info(error->message, text_widget);
            return error->message;
        }
        for (const Creator& creator : std::get<FollowList>(read).creators) users.push_back(creator.id);
    }
    if (users.empty()) {
        const std::string line = "[ERR] 用户ID不能为空！";
        log_info(line, text_widget);
        return line;
    }
    CrawlOptions each;
    each.text_widget = text_widget;
    each.stop = std::move(stop);
    const LoginCheckRun run = run_login_checks(users, each);
    return run.outcomes.empty() ? std::string() : run.outcomes.front();
}
