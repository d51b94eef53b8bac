#include "runlog/runlog.h"

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <optional>

#include "runlog/clock.h"
#include "runlog/log_view.h"
#include "util/files.h"
#include "util/text.h"

namespace {

// One lock for the log file, standard output and the order of lines handed to the view.
std::mutex LOG_MUTEX;

std::filesystem::path LOG_DIR;
std::string LOG_FILE_STEM;                       // 快手下载日志_YYYYMMDD_HHMMSS
std::optional<std::filesystem::path> LOG_FILE;   // set once this run owns a file
bool LOG_FAILURE_REPORTED = false;
// Lines logged before the header was first written (the PATH result of a run that goes on
// to crawl): every start of the file writes them again below the header, so they survive.
std::string LINES_BEFORE_HEADER;
bool HEADER_WRITTEN = false;
// The console's status line, and the columns it may cover on screen.
std::string CONSOLE_STATUS;
std::size_t STATUS_COLUMNS = 0;

std::filesystem::path candidate(int n) {
    std::string name = LOG_FILE_STEM;
    if (n > 1) name += "_" + std::to_string(n);
    name += ".log";
    return LOG_DIR / path_from_utf8(name);
}

void report_failure(const std::filesystem::path& path, int error_number) {
    if (LOG_FAILURE_REPORTED) return;
    LOG_FAILURE_REPORTED = true;
    const std::string msg = "[ERR] 无法写入日志文件：" + path_to_utf8(path) + "（" +
                            errno_text(error_number) + "），日志只输出到控制台\n";
    std::fwrite(msg.data(), 1, msg.size(), stderr);
    std::fflush(stderr);
}

// The run's file is claimed with an exclusive create the first time anything is written,
// so two runs started within the same second never share or truncate one file.
FilePtr open_log(bool truncate) {
    if (LOG_FILE) {
        FilePtr f = open_file(*LOG_FILE, truncate ? "wb" : "ab");
        if (!f) report_failure(*LOG_FILE, errno);
        return f;
    }
    for (int n = 1; n < 1000; ++n) {
        const std::filesystem::path path = candidate(n);
        FilePtr f = open_file(path, "wbx");
        if (f) {
            LOG_FILE = path;
            return f;
        }
        if (errno != EEXIST) {
            report_failure(path, errno);
            return nullptr;
        }
    }
    report_failure(candidate(1), EEXIST);
    return nullptr;
}

void write_file(bool truncate, const std::string& text) {
    FilePtr f = open_log(truncate);
    if (!f) return;
    const std::string data = to_platform_line_ends(text);
    if (std::fwrite(data.data(), 1, data.size(), f.get()) != data.size() || std::fflush(f.get()) != 0)
        report_failure(*LOG_FILE, errno);
}

void write_stdout(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// Columns a text takes on a terminal: wide characters (Chinese) take two.
std::size_t console_columns(std::string_view text) {
    std::size_t columns = 0;
    for (char32_t c : utf8_to_u32(text)) columns += c < 0x1100 ? 1 : 2;
    return columns;
}

// Blanks the status line and leaves the cursor at its start.
void erase_status() {
    if (STATUS_COLUMNS > 0) write_stdout("\r" + std::string(STATUS_COLUMNS, ' ') + "\r");
}

}  // namespace

void init_log_file(const std::filesystem::path& dir) {
    std::lock_guard lock(LOG_MUTEX);
    LOG_DIR = dir;
    LOG_FILE_STEM = "快手下载日志_" + local_time_compact();
    LOG_FILE.reset();
    LINES_BEFORE_HEADER.clear();
    HEADER_WRITTEN = false;
    LOG_FAILURE_REPORTED = false;
}

std::filesystem::path log_file_path() {
    std::lock_guard lock(LOG_MUTEX);
    return LOG_FILE ? *LOG_FILE : candidate(1);
}

void start_log_file() {
    std::lock_guard lock(LOG_MUTEX);
    write_file(true, "【快手下载工具日志】启动时间：" + local_time_text() + "\n" + LINES_BEFORE_HEADER);
    HEADER_WRITTEN = true;
}

void log_info(std::string_view content, LogView* text_widget) {
    std::string line = log_stamp();
    line += ' ';
    // The log is UTF-8 text whatever a server put into an error text: bytes that are not
    // UTF-8 become U+FFFD. No control character reaches a terminal, the file or the window
    // (an escape sequence would redraw the screen, a NUL cut the window's line short); the
    // line ends are the program's own.
    if (is_valid_utf8(content)) line += shown_escaped(content, LineEnds::Kept);
    else line += shown_escaped(u32_to_utf8(utf8_to_u32(content)), LineEnds::Kept);
    std::lock_guard lock(LOG_MUTEX);
    write_file(false, line + "\n");
    if (!HEADER_WRITTEN) LINES_BEFORE_HEADER += line + "\n";
    erase_status();
    write_stdout(line + "\n");
    if (!CONSOLE_STATUS.empty()) write_stdout("\r" + CONSOLE_STATUS);
    if (text_widget) text_widget->append_line(std::move(line));
}

void write_console(std::string_view text) {
    std::lock_guard lock(LOG_MUTEX);
    write_stdout(text);
}

void set_console_status(std::string_view text) {
    std::lock_guard lock(LOG_MUTEX);
    if (text.empty()) {
        erase_status();
        CONSOLE_STATUS.clear();
        STATUS_COLUMNS = 0;
        return;
    }
    CONSOLE_STATUS = text;
    // A shorter text is padded so that nothing of the longer one stays visible after it.
    const std::size_t columns = console_columns(text);
    const std::size_t pad = STATUS_COLUMNS > columns ? STATUS_COLUMNS - columns : 0;
    write_stdout("\r" + CONSOLE_STATUS + std::string(pad, ' '));
    STATUS_COLUMNS = columns + pad;
}

std::string to_platform_line_ends(std::string_view text) {
#ifdef _WIN32
    std::string out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
#else
    return std::string(text);
#endif
}
