#include "app/options.h"

#include <cstdio>
#include <cstdlib>

#include <CLI/CLI.hpp>

#include "app/version_text.h"
#include "config/run_keys.h"
#include "links/profile_link.h"
#include "util/whole_number.h"

namespace {

void print(std::FILE* stream, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

// A whole number from `low` to `high`, as the parser checks it.
CLI::Validator whole_number_in(long long low, long long high) {
    return CLI::Validator(
        [low, high](std::string& value) {
            const auto n = parse_whole_number(value);
            if (n && *n >= low && *n <= high) return std::string();
            return "不是 " + std::to_string(low) + " 到 " + std::to_string(high) + " 之间的整数：" + value;
        },
        "");
}

}  // namespace

Options parse_command_line_args(int argc, char** argv) {
    CLI::App app{"快手视频下载工具（支持命令行+图形化）", "kuaishou-dl"};
    app.set_help_flag("-h,--help", "显示本帮助信息并退出");
    app.set_version_flag("-V,--version", version_text, "显示版本及所用库的版本并退出");

    Options options;
    std::string max_pages = "0";
    // Each -u takes exactly one word; given again, it adds a creator to the run.
    auto* user_opt = app.add_option("-u,--user-id", options.user_ids, "快手用户ID（必填，若不指定则启动图形界面）")
                         ->type_name("TEXT")
                         ->allow_extra_args(false)
                         ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
                         ->check(CLI::Validator(
                             [](std::string& value) {
                                 return user_text_problem(value).value_or(std::string());
                             },
                             ""));
    app.add_option("-p,--max-pages", max_pages, "最大下载页数（默认0=全部）")
        ->type_name("INT")
        ->check(CLI::Validator(
            [](std::string& value) { return parse_whole_number(value) ? std::string() : "不是整数：" + value; },
            ""));
    app.add_flag("-n,--no-gui", options.no_gui, "纯命令行运行，不启动图形界面");
    app.add_flag("-a,--add-path", options.add_path, "自动将程序目录添加到系统PATH");
    std::string jobs, retries;
    auto* jobs_opt = app.add_option("-j,--jobs", jobs, "同时下载的视频数（1-8，默认取配置项 concurrent_downloads，否则为1）")
                         ->type_name("N")
                         ->check(whole_number_in(1, MAX_CONCURRENT_DOWNLOADS));
    auto* retries_opt = app.add_option("--retries", retries, "可恢复的失败最多重试次数（0-100，默认取配置项 retries，否则为0）")
                            ->type_name("N")
                            ->check(whole_number_in(0, MAX_RETRIES));
    app.add_flag("--sync", options.sync, "同步模式：按下载记录跳过已下载的视频，整页均已下载时提前结束");
    std::string metadata;
    auto* metadata_opt =
        app.add_option("--metadata", metadata,
                       "在视频旁另存：info_json（接口返回的视频信息）、cover（封面）、nfo（媒体库NFO及作者头像 poster.jpg），"
                       "以逗号分隔，优先于配置项 metadata")
            ->type_name("LIST")
            ->check(CLI::Validator(
                [](std::string& value) {
                    const auto parsed = parse_sidecar_list(value);
                    const auto* err = std::get_if<std::string>(&parsed);
                    return err ? *err : std::string();
                },
                ""));
    std::string cookies_file, cookies_browser;
    auto* cookies_opt = app.add_option("--cookies", cookies_file, "从 cookies.txt 文件（Netscape 格式）或浏览器扩展导出的 JSON 读取 Cookie，优先于配置项")
                            ->type_name("FILE");
    auto* browser_opt = app.add_option("--cookies-from-browser", cookies_browser,
                                       "从 Firefox 配置文件读取 Cookie（firefox 或 firefox:配置文件名/文件夹），优先于配置项")
                            ->type_name("firefox[:PROFILE]")
                            ->check(CLI::Validator(
                                [](std::string& value) { return browser_choice_error(value).value_or(std::string()); }, ""))
                            ->excludes(cookies_opt);
    std::string follow_file;
    auto* all_opt = app.add_flag("--all", options.all,
                                 "逐个爬取关注列表 follow.txt（与 config.yaml 同目录）中的全部用户，在命令行运行，无需 -n");
    auto* follow_opt = app.add_option("--follow-file", follow_file, "改用指定的关注列表文件（隐含 --all）")->type_name("FILE");
    app.add_flag("--minimized", options.minimized,
                 "窗口模式：启动时隐藏到通知区域（没有通知区域时最小化），开机自动启动时使用");
    all_opt->excludes(user_opt);
    follow_opt->excludes(user_opt);
    app.add_flag("--check", options.check,
                 "只检查登录：对 -u 或 --all 给出的每个用户请求一次第 1 页，报告 Cookie 是否有效，不下载任何视频");
    app.footer(
        "可多次给出 -u（与 -n 一起）：按给出的顺序逐个爬取。关注列表每行一个用户ID，其后可跟空白和名称；"
        "# 开始注释。用户ID处也可填主页链接、分享链接或整段分享文字。\n"
        "\n"
        "退出状态（命令行模式；图形界面模式总是 0）：\n"
        "  0    全部爬取正常结束（末页、最大页数或同步结束），遇到的视频都已完整保存\n"
        "  1    爬取已结束，但有视频下载失败、未完成，或因另一任务正在下载而跳过，或视频旁的文件未能生成（再运行一次即可补齐）\n"
        "  2    选项错误\n"
        "  3    某页请求失败、接口返回异常，或视频列表未正常结束（游标重复、空页仍有下一页游标；常见原因：Cookie 过期、"
        "请求过于频繁），爬取提前结束\n"
        "  4    无法开始爬取：配置文件、关注列表、Cookie 来源或保存目录有误\n"
        "  130  被 Ctrl+C 中止\n");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        print(stdout, app.help());
        std::exit(0);
    } catch (const CLI::CallForVersion& e) {
        print(stdout, e.what());
        std::exit(0);
    } catch (const CLI::ParseError& e) {
        const std::string usage = CLI::Formatter().make_usage(&app, app.get_name());
        print(stderr, usage + "\n错误：" + e.what() + "\n" + "运行 " + app.get_name() + " --help 查看全部选项\n");
        std::exit(2);
    }
    if (options.check && options.user_ids.empty() && !options.all && follow_opt->count() == 0) {
        const std::string usage = CLI::Formatter().make_usage(&app, app.get_name());
        print(stderr, usage + "\n错误：--check 需要与 -u 或 --all 一起使用\n" + "运行 " + app.get_name() +
                          " --help 查看全部选项\n");
        std::exit(2);
    }
    if (follow_opt->count() > 0) {
        options.follow_file = follow_file;
        options.all = true;
    }
    options.max_pages = parse_whole_number(max_pages).value_or(0);
    if (jobs_opt->count() > 0) options.jobs = static_cast<int>(*parse_whole_number(jobs));
    if (retries_opt->count() > 0) options.retries = static_cast<int>(*parse_whole_number(retries));
    if (metadata_opt->count() > 0) options.sidecars = std::get<Sidecars>(parse_sidecar_list(metadata));
    if (cookies_opt->count() > 0) options.cookies.file = cookies_file;
    if (browser_opt->count() > 0) options.cookies.browser = cookies_browser;
    return options;
}
