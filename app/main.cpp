#include <cstdio>
#include <string>
#include <vector>

#include "system/console.h"
#include "system/data_dir.h"
#include "app/options.h"
#include "system/path_membership.h"
#include "system/program_dir.h"
#include "crawl/crawl.h"
#include "window/gui.h"
#include "http/http.h"
#include "pathreg/pathreg.h"
#include "runlog/runlog.h"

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

    if (options.add_path) {
        const PathResult result = auto_add_to_path(true);
        log_info("PATH添加结果：" + result.message);
        if (!options.user_id) return 0;
    }

    if (options.user_id && !options.user_id->empty() && options.no_gui) {
        start_log_file();
        report_data_dir(nullptr);
        CrawlOptions crawl;
        crawl.user_id = *options.user_id;
        crawl.max_pages = options.max_pages;
        crawl.jobs = options.jobs;
        crawl.retries = options.retries;
        if (options.sync) crawl.sync = true;
        crawl_kuaishou_videos(crawl);
        return 0;
    }

    if (!is_in_path(program_dir())) {
        const std::string hint = "提示：你可以通过 --add-path 参数将程序添加到系统PATH，方便任意目录执行\n";
        write_console(hint);
    }
    start_log_file();
    return create_gui(argc, argv);
}
