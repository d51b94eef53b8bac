#include <cstdio>
#include <string>
#include <vector>

#include "system/console.h"
#include "system/data_dir.h"
#include "app/options.h"
#include "system/path_membership.h"
#include "system/program_dir.h"
#include "crawl/crawl.h"
#include "crawl/exit_status.h"
#include "crawl/login_check.h"
#include "follow/creators_run.h"
#include "follow/follow_file.h"
#include "window/gui.h"
#include "http/http.h"
#include "pathreg/pathreg.h"
#include "runlog/runlog.h"
#include "util/files.h"

namespace {

// What applies to every crawl of a command-line run.
CrawlOptions crawl_options(const Options& options) {
    CrawlOptions crawl;
    crawl.max_pages = options.max_pages;
    crawl.jobs = options.jobs;
    crawl.retries = options.retries;
    if (options.sync) crawl.sync = true;
    crawl.cookies = options.cookies;
    crawl.sidecars = options.sidecars;
    return crawl;
}

}  // namespace

int main(int argc, char** argv) {
    prepare_console();
    // libcurl's global set-up is not thread-safe: done here, before any worker exists.
    http::init_library();
    set_program_dir(locate_program_dir(argc > 0 ? argv[0] : nullptr));
    set_data_dir(choose_data_dir(program_dir(), user_data_dir(), dir_is_writable));
    init_log_file(data_dir());

    // The options are read from the UTF-8 words; the window toolkit reads the command line
    // on its own.
    std::vector<std::string> words = command_line_utf8(argc, argv);
    std::vector<char*> word_ptrs;
    for (std::string& word : words) word_ptrs.push_back(word.data());
    word_ptrs.push_back(nullptr);
    const Options options = parse_command_line_args(static_cast<int>(words.size()), word_ptrs.data());
    if (options.minimized) work_in_program_dir_when_portable();

    if (options.add_path) {
        const PathResult result = auto_add_to_path(true);
        log_info("PATH添加结果：" + result.message);
        if (options.user_ids.empty() && !options.all) return 0;
    }

    // The login check runs in the console, for the creators named or the whole follow list.
    if (options.check) {
        start_log_file();
        report_data_dir(nullptr);
        std::vector<std::string> users = options.user_ids;
        if (options.all) {
            const auto list = options.follow_file ? path_from_utf8(*options.follow_file) : follow_file_path();
            auto read = read_follow_file(list);
            if (const auto* error = std::get_if<FollowFileError>(&read)) {
                log_info(error->message);
                return exit_status::COULD_NOT_START;
            }
            for (const Creator& creator : std::get<FollowList>(read).creators) users.push_back(creator.id);
        }
        return run_login_checks(users, crawl_options(options)).status;
    }

    // The follow list runs in the console: it has no place in the window.
    if (options.all) {
        start_log_file();
        report_data_dir(nullptr);
        const auto list = options.follow_file ? path_from_utf8(*options.follow_file) : follow_file_path();
        return run_follow_list(list, crawl_options(options));
    }

    std::vector<Creator> creators;
    for (const std::string& id : options.user_ids)
        if (!id.empty()) creators.push_back({id, {}});
    if (!creators.empty() && options.no_gui) {
        start_log_file();
        report_data_dir(nullptr);
        CrawlOptions crawl = crawl_options(options);
        if (options.user_ids.size() > 1) return run_creators(creators, crawl).status;
        crawl.user_id = creators.front().id;
        return exit_status_of(crawl_kuaishou_videos(crawl));
    }

    if (!is_in_path(program_dir())) {
        const std::string hint = "提示：你可以通过 --add-path 参数将程序添加到系统PATH，方便任意目录执行\n";
        write_console(hint);
    }
    start_log_file();
    return create_gui(argc, argv, WindowStart{options.minimized});
}
