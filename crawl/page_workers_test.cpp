// A crawl with several workers and retries against the local fake of the service, on real
// threads (this test also runs under ThreadSanitizer): every element is handled once, its
// lines keep their order, the files are whole, and the retries resume what is on disk.

#include "crawl/page_workers.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "crawl/crawl.h"
#include "runlog/runlog.h"
#include "system/program_dir.h"
#include "tests/support/temp_dir.h"

namespace {

// The fake service as a child process, serving a scenario file; killed at the end.
class FakeService {
public:
    explicit FakeService(const std::filesystem::path& scenario) {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            execlp(KSDL_PYTHON, KSDL_PYTHON, KSDL_FAKE_SERVICE, scenario.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        char buf[32] = {0};
        std::size_t got = 0;
        while (got < sizeof buf - 1) {
            const ssize_t n = read(out[0], buf + got, 1);
            if (n <= 0 || buf[got] == '\n') break;
            got += static_cast<std::size_t>(n);
        }
        close(out[0]);
        port_ = std::atoi(buf);
    }
    ~FakeService() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    FakeService(const FakeService&) = delete;
    FakeService& operator=(const FakeService&) = delete;

    int port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

std::vector<std::string> messages_of(const std::string& text) {
    static const std::regex stamp(R"(^\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\] )");
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(std::regex_replace(line, stamp, ""));
    return out;
}

std::size_t index_of(const std::vector<std::string>& lines, const std::string& line) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == line) return i;
    return lines.size();
}

// Makes `dir` the program's folder, with a config.yaml that points at `service` and saves
// under dir/videos, and starts this run's log there. Returns the save folder's parent.
std::filesystem::path set_up_program(TempDir& dir, const FakeService& service, const std::string& extra_keys) {
    const std::filesystem::path save = dir.path() / "videos";
    dir.write("config.yaml", "api_url: 'http://127.0.0.1:" + std::to_string(service.port()) + "/feed'\n" +
                                 "timeout: 5\ninterval: 0\n" + extra_keys +
                                 "save_dir_prefix: '" + save.string() + "/{user_id}'\n"
                                 "headers: {User-Agent: a, Referer: r, profile_referer: p}\n");
    set_program_dir(dir.path());
    init_log_file(dir.path());
    start_log_file();
    return save;
}

TEST(PageWorkers, FourWorkersWithRetriesHandleEveryElementOnce) {
    TempDir dir;
    // Two pages: twelve videos (one refused once, one cut once), a second element for the
    // first video's file, and an element that is not one.
    std::string first_page, second_page;
    std::string videos;
    for (int n = 0; n < 12; ++n) {
        const std::string name = "w" + std::to_string(n);
        const std::string element = R"({"photo": {"caption": "c", "id": ")" + name +
                                    R"(", "photoUrls": [{"url": "{base}/v/)" + name + R"("}]}},)";
        (n < 7 ? first_page : second_page) += element;
        std::string modes = R"("size": )" + std::to_string(200000 + 90000 * n);
        if (n == 2) modes += R"(, "script": [{"status": 503, "retry_after": "0"}])";
        if (n == 9) modes += R"(, "script": [{"truncate_after": 150000}])";
        videos += (n ? ", " : "") + ("\"" + name + "\": {" + modes + "}");
    }
    first_page += R"({"photo": {"caption": "c", "id": "w0", "photoUrls": [{"url": "{base}/v/w0"}]}}, "bad")";
    second_page.pop_back();
    dir.write("scenario.json", R"({"pages_by_cursor": {
        "": {"result": 1, "pcursor": "p2", "feeds": [)" + first_page + R"(]},
        "p2": {"result": 1, "pcursor": "", "feeds": [)" + second_page + R"(]}},
      "videos": {)" + videos + "}}");
    FakeService service(dir.path() / "scenario.json");
    ASSERT_GT(service.port(), 0);

    const std::filesystem::path save = set_up_program(dir, service, "retries: 2\n");

    CrawlOptions options;
    options.user_id = "u";
    options.jobs = 4;
    crawl_kuaishou_videos(options);

    const auto lines = messages_of(dir.read(log_file_path()));
    EXPECT_EQ(lines.back(), "[DONE] 爬取完成！累计完整下载视频 12 个，保存路径：" + (save / "u").string());
    for (int n = 0; n < 12; ++n) {
        const std::string name = "c_w" + std::to_string(n) + ".mp4";
        const auto file = save / "u" / name;
        EXPECT_EQ(std::filesystem::file_size(file), 200000u + 90000u * n) << name;
        const std::size_t done = index_of(lines, "[OK] 下载完成：" + file.string());
        EXPECT_LT(index_of(lines, "[DOWN] 开始下载：" + name), done) << name;
        EXPECT_LT(done, lines.size()) << name;
    }
    // The second element for w0's file comes after w0's download, as with one worker.
    EXPECT_GT(index_of(lines, "[OK] 已完整下载，跳过：c_w0.mp4"), index_of(lines, "[OK] 下载完成：" + (save / "u" / "c_w0.mp4").string()));
    EXPECT_LT(index_of(lines, "[WARN] 解析视频失败：视频条目不是JSON对象"), lines.size());
    const std::regex retry(R"(\[WARN\] 下载失败（.+），\d+(\.\d)? 秒后第 1 次重试：http://127\.0\.0\.1:\d+/v/w(2|9))");
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return std::regex_match(l, retry); }), 2);
    EXPECT_LT(index_of(lines, "[DOWN] 发现已下载部分文件，开始断点续传：c_w9.mp4"), lines.size());
}

// In sync mode the workers of a page share the crawl's one archive: every video is recorded
// once it is whole, and the next crawl skips them all without a request and stops.
TEST(PageWorkers, ShareTheSyncArchive) {
    TempDir dir;
    std::string page, videos;
    for (int n = 0; n < 12; ++n) {
        const std::string name = "s" + std::to_string(n);
        page += std::string(n ? ", " : "") + R"({"photo": {"caption": "c", "id": ")" + name +
                R"(", "photoUrls": [{"url": "{base}/v/)" + name + R"("}]}})";
        videos += std::string(n ? ", " : "") + "\"" + name + "\": {\"size\": " + std::to_string(50000 + 1000 * n) + "}";
    }
    dir.write("scenario.json", R"({"pages_by_cursor": {"": {"result": 1, "pcursor": "", "feeds": [)" + page +
                                   R"(]}}, "videos": {)" + videos + "}}");
    FakeService service(dir.path() / "scenario.json");
    ASSERT_GT(service.port(), 0);
    const std::filesystem::path save = set_up_program(dir, service, "");

    CrawlOptions options;
    options.user_id = "u";
    options.jobs = 4;
    options.sync = true;
    crawl_kuaishou_videos(options);
    const auto first = messages_of(dir.read(log_file_path()));
    EXPECT_EQ(first.back(), "[DONE] 爬取完成！累计完整下载视频 12 个，保存路径：" + (save / "u").string());
    crawl_kuaishou_videos(options);
    auto lines = messages_of(dir.read(log_file_path()));
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(first.size()));

    EXPECT_EQ(lines.back(), "[DONE] 爬取完成！累计完整下载视频 0 个，保存路径：" + (save / "u").string());
    EXPECT_LT(index_of(lines, "[INFO] 本页视频均已下载，同步结束"), lines.size());
    for (int n = 0; n < 12; ++n)
        EXPECT_LT(index_of(lines, "[OK] 已完整下载，跳过：c_s" + std::to_string(n) + ".mp4"), lines.size()) << n;
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("[DOWN]", 0) == 0; }), 0);
}

}  // namespace
