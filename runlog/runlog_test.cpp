/*
 * Drives the run log through its public functions and compares what reaches the file, standard
 * output, standard error and the window's view. The log keeps its state in process-wide variables,
 * so each test starts with init_log_file on a temporary folder of its own. That call leaves the
 * console status alone, which is why the tests that set one also erase it before they end. Stamps
 * vary, so lines are matched by pattern. The threaded tests give every line a distinct text and
 * count the distinct ones, which reveals lost, repeated or mixed lines.
 */
#include "runlog/runlog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "runlog/log_view.h"
#include "tests/support/line_ends.h"
#include "tests/support/temp_dir.h"

namespace {

// Used with regex_match, so the whole line must fit; group 1 is the message after the stamp and
// one space, and may be empty.
const std::regex STAMPED(R"(\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\] (.*))");
const std::regex HEADER(R"(【快手下载工具日志】启动时间：\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})");

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    // A line end at the very end adds no empty element, while an empty line in the middle is kept.
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

struct RecordingView : LogView {
    std::vector<std::string> lines;
    void append_line(std::string line) override { lines.push_back(std::move(line)); }
    void show_progress(std::uint64_t, std::string) override {}
};

class RunLog : public testing::Test {
protected:
    TempDir dir;
    void SetUp() override { init_log_file(dir.path()); }
    // Asks for the path on each call, because the name is only settled once the file has been
    // claimed and may then carry a numbered suffix.
    std::string file_text() { return lf_text(dir.read(log_file_path())); }
};

TEST_F(RunLog, FileNameHeaderAndStampedLines) {
    EXPECT_TRUE(std::regex_match(log_file_path().filename().string(), std::regex(R"(快手下载日志_\d{8}_\d{6}\.log)")));
    start_log_file();
    testing::internal::CaptureStdout();
    RecordingView view;
    log_info("[OK] 第一行", &view);
    log_info("\n===== 第 1 页请求 ===== pcursor=", nullptr);
    log_info("两行\n第二行");
    const std::string out = testing::internal::GetCapturedStdout();

    const auto file = lines_of(file_text());
    // The header, one line for the first message, two for the one that begins with a line end and
    // two for the last: 1 + 1 + 2 + 2 = 6.
    ASSERT_EQ(file.size(), 6u);
    EXPECT_TRUE(std::regex_match(file[0], HEADER)) << file[0];
    std::smatch m;
    ASSERT_TRUE(std::regex_match(file[1], m, STAMPED));
    EXPECT_EQ(m[1], "[OK] 第一行");
    // A message that begins with a line end leaves the stamp and a space alone on its line.
    ASSERT_TRUE(std::regex_match(file[2], m, STAMPED));
    EXPECT_EQ(m[1], "");
    EXPECT_EQ(file[3], "===== 第 1 页请求 ===== pcursor=");
    EXPECT_EQ(file[5], "第二行");
    // Standard output carries the same lines, without the header.
    EXPECT_EQ(lines_of(out), std::vector<std::string>(file.begin() + 1, file.end()));
    // Only the first call was given the view.
    ASSERT_EQ(view.lines.size(), 1u);
    EXPECT_EQ(view.lines[0], file[1]);
    EXPECT_EQ(file_text().substr(0, 3), "【");  // no byte-order mark
}

TEST_F(RunLog, BytesThatAreNotUtf8BecomeReplacementCharacters) {
    // Error texts can carry a server's bytes (a header value, the last bytes a JSON parser
    // read); the log stays UTF-8 text in all three outputs, and valid text is untouched.
    start_log_file();
    testing::internal::CaptureStdout();
    RecordingView view;
    // The literal is split before the 1 because a hex escape takes in every hex digit that follows
    // it. The four bad bytes ff, fe, c0 and af each become one U+FFFD, with the 1 kept between the
    // pairs.
    log_info("[ERR] 下载失败：x | 错误：Content-Length 无效：\xff\xfe" "1\xc0\xaf é", &view);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string expected = "[ERR] 下载失败：x | 错误：Content-Length 无效：\uFFFD\uFFFD1\uFFFD\uFFFD é";
    std::smatch m;
    const auto file = lines_of(file_text());
    ASSERT_EQ(file.size(), 2u);
    ASSERT_TRUE(std::regex_match(file[1], m, STAMPED));
    EXPECT_EQ(m[1], expected);
    EXPECT_EQ(lines_of(out), std::vector<std::string>{file[1]});
    ASSERT_EQ(view.lines.size(), 1u);
    EXPECT_EQ(view.lines[0], file[1]);
}

TEST_F(RunLog, StartingAgainKeepsOneHeaderAndEarlierLines) {
    testing::internal::CaptureStdout();
    // Logged before any header, so it goes into the file at once and is also remembered for later
    // starts.
    log_info("PATH添加结果：用户取消添加PATH");
    start_log_file();
    start_log_file();
    log_info("配置加载成功");
    testing::internal::GetCapturedStdout();
    const auto file = lines_of(file_text());
    // Each start empties the file and writes the header and the remembered line again, so two
    // starts still leave two lines; the line logged afterwards is the third.
    ASSERT_EQ(file.size(), 3u);
    EXPECT_TRUE(std::regex_match(file[0], HEADER));
    EXPECT_NE(file[1].find("PATH添加结果：用户取消添加PATH"), std::string::npos);
    EXPECT_NE(file[2].find("配置加载成功"), std::string::npos);
}

TEST_F(RunLog, LinesBeforeAnyStartMakeAFileWithoutHeader) {
    testing::internal::CaptureStdout();
    log_info("PATH添加结果：非交互式终端，跳过自动添加PATH");
    testing::internal::GetCapturedStdout();
    const auto file = lines_of(file_text());
    ASSERT_EQ(file.size(), 1u);
    EXPECT_TRUE(std::regex_match(file[0], STAMPED));
}

TEST_F(RunLog, ConcurrentFirstLinesClaimOneFileAndSurviveTheStart) {
    // Before the file is started, the first lines of several threads race to claim the
    // run's file and to be kept for the header that comes later.
    constexpr int threads = 6, per_thread = 100;
    testing::internal::CaptureStdout();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < per_thread; ++i) log_info("线程" + std::to_string(t) + " 行" + std::to_string(i));
        });
    for (auto& w : workers) w.join();
    testing::internal::GetCapturedStdout();
    // The first thread to hold the lock creates the file and the others append to it. A second
    // claim would show up here as a second, numbered file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator{}), 1);

    // This truncates the file the threads wrote, so the lines found below come from the remembered
    // copy.
    start_log_file();
    auto lines = lines_of(file_text());
    // One header and 6 * 100 messages, 601 lines.
    ASSERT_EQ(lines.size(), static_cast<size_t>(1 + threads * per_thread));
    EXPECT_TRUE(std::regex_match(lines.front(), HEADER)) << lines.front();
    std::set<std::string> seen;
    for (size_t i = 1; i < lines.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i], m, STAMPED)) << lines[i];
        ASSERT_TRUE(std::regex_match(m[1].str(), std::regex(R"(线程\d 行\d+)"))) << lines[i];
        // Only the message goes in, without its stamp, so a line written twice cannot count as
        // two.
        seen.insert(m[1]);
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(threads * per_thread));
}

TEST_F(RunLog, ASecondRunInTheSameSecondGetsItsOwnFile) {
    start_log_file();
    const auto first = log_file_path();
    // Forgets the claimed file but leaves it on disk. Within the same second the exclusive create
    // finds the first name taken and moves on to the suffix _2; if the second has changed, the
    // stem differs, so the names are unequal either way.
    init_log_file(dir.path());  // what a second process starting now would do
    start_log_file();
    const auto second = log_file_path();
    EXPECT_NE(first, second);
    EXPECT_TRUE(std::filesystem::exists(first));
    EXPECT_TRUE(std::filesystem::exists(second));
}

TEST_F(RunLog, UnwritableFolderDoesNotStopLogging) {
    // The parent folders do not exist, so the create fails with something other than "exists" and
    // no numbered names are tried.
    init_log_file(dir.path() / "missing" / "folder");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    start_log_file();
    log_info("still here");
    log_info("and here");
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    // The header goes to the file alone, so only the two log lines are expected here.
    EXPECT_EQ(lines_of(out).size(), 2u);
    // Three writes fail, but the failure is reported once per init_log_file.
    EXPECT_EQ(lines_of(err).size(), 1u) << err;
    EXPECT_NE(err.find("无法写入日志文件"), std::string::npos);
}

TEST_F(RunLog, ConcurrentLinesNeverInterleave) {
    start_log_file();
    constexpr int threads = 8, per_thread = 300;
    // The pattern below demands exactly 200 of these, so a line cut short or mixed with another
    // fails to match.
    const std::string filler(200, 'x');
    testing::internal::CaptureStdout();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < per_thread; ++i)
                log_info("线程" + std::to_string(t) + " 行" + std::to_string(i) + " " + filler);
        });
    for (auto& w : workers) w.join();
    const std::string out = testing::internal::GetCapturedStdout();

    for (const auto& text : {file_text(), out}) {
        auto lines = lines_of(text);
        // Only the file's text has a header; without it both texts must hold 8 * 300 = 2400 lines.
        if (std::regex_match(lines.front(), HEADER)) lines.erase(lines.begin());
        ASSERT_EQ(lines.size(), static_cast<size_t>(threads * per_thread));
        std::set<std::string> seen;
        const std::regex whole(R"(\[[^\]]+\] 线程(\d+) 行(\d+) x{200})");
        for (const auto& line : lines) {
            std::smatch m;
            ASSERT_TRUE(std::regex_match(line, m, STAMPED)) << line;
            ASSERT_TRUE(std::regex_match(line, whole)) << line;
            // The stamp takes 21 characters and the space one more, so position 22 is where the
            // message begins. With the stamp left in, a repeated message could pass as distinct.
            seen.insert(line.substr(22));
        }
        EXPECT_EQ(seen.size(), static_cast<size_t>(threads * per_thread));
    }
}

// What a terminal shows of `out`: each line is what follows its last carriage return.
std::vector<std::string> shown_lines(const std::string& out) {
    std::vector<std::string> shown;
    // With no carriage return rfind gives npos, and npos + 1 wraps to 0, so the whole line is
    // kept.
    for (const std::string& line : lines_of(out)) shown.push_back(line.substr(line.rfind('\r') + 1));
    return shown;
}

TEST_F(RunLog, ConsoleStatusIsErasedBeforeEachLineAndDrawnAgainAfterIt) {
    start_log_file();
    testing::internal::CaptureStdout();
    set_console_status("状态 1");  // 6 columns: the two Chinese characters take two each
    log_info("a");
    set_console_status("s");
    set_console_status("");
    log_info("b");
    const std::string out = testing::internal::GetCapturedStdout();

    // The first status covers 6 columns, so 6 blanks erase it before "a", and it is drawn again
    // after. "s" covers 1 and is padded with 5, which keeps the covered width at 6; the empty text
    // therefore blanks 6, and "b" is written with no status around it.
    const std::regex expected("\r状态 1\r {6}\r\\[[^\\]]+\\] a\n\r状态 1\rs {5}\r {6}\r\\[[^\\]]+\\] b\n");
    EXPECT_TRUE(std::regex_match(out, expected)) << out;
    auto lines = lines_of(file_text());
    // Header, "a" and "b": the status goes to the console only.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(\[[^\]]+\] a)"))) << lines[1];
}

TEST_F(RunLog, ConcurrentLinesStayWholeBelowAStatusLine) {
    start_log_file();
    constexpr int threads = 4, per_thread = 200;
    testing::internal::CaptureStdout();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < per_thread; ++i) {
                log_info("线程" + std::to_string(t) + " 行" + std::to_string(i));
                // The tail runs from 0 to 6 marks, so a shorter status often follows a longer one
                // and needs padding.
                set_console_status("[PROG] 线程" + std::to_string(t) + " " + std::string(i % 7, '#'));
            }
        });
    for (auto& w : workers) w.join();
    set_console_status("");
    const std::string out = testing::internal::GetCapturedStdout();

    // The last erase ends in a carriage return with no line end after it, so it shows as an empty
    // last line, which the loop below removes. Blank lines further up would stay and break the
    // count.
    std::vector<std::string> shown = shown_lines(out);
    while (!shown.empty() && shown.back().find_first_not_of(' ') == std::string::npos) shown.pop_back();
    ASSERT_EQ(shown.size(), static_cast<size_t>(threads * per_thread));
    const std::regex whole(R"(\[[^\]]+\] 线程\d 行\d+)");
    for (const auto& line : shown) EXPECT_TRUE(std::regex_match(line, whole)) << line;
}

}  // namespace
