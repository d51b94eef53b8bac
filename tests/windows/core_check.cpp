// A check of the Windows side of start-up and the run log against the real Windows API
// (Windows, or Wine with a throw-away prefix): the command line read as UTF-8, the console's
// output code page, the per-user folder under %APPDATA%, the writability probe, and a log file
// written into a folder with a Chinese name.
//
// Run it with exactly two arguments: 用户甲 and "a b" (one word holding a space).
// Prints one line per check and "N passed, N failed"; exits non-zero when a check failed.

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "system/console.h"
#include "system/data_dir.h"
#include "runlog/runlog.h"
#include "util/files.h"

namespace {

namespace fs = std::filesystem;

// Only check() raises these two counters; main prints both and takes the exit code from FAILED
// alone.
int PASSED = 0;
int FAILED = 0;

// A failed check is counted and printed but stops nothing, so the checks after it still run and
// one run shows every failure.
void check(bool ok, const std::string& what, const std::string& detail = {}) {
    (ok ? PASSED : FAILED) += 1;
    std::printf("%s %s%s%s\n", ok ? "ok  " : "FAIL", what.c_str(), detail.empty() ? "" : " -- ", detail.c_str());
    // Flushed line by line, so the results so far are not lost in the buffer if a later call into
    // the tested code crashes.
    std::fflush(stdout);
}

// Binary mode keeps "\r\n" as it stands in the file, which the line-end checks on the log rely on.
// A file that cannot be opened reads as empty text, so those checks fail rather than crash.
std::string read_all(const fs::path& path) {
    std::string text;
    if (FilePtr f = open_file(path, "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0) text.append(buffer, n);
    }
    return text;
}

// With an error code the iterator starts at its end when the folder cannot be opened, so a missing
// folder looks the same as an empty one; check_writability therefore creates the folder first.
std::vector<fs::path> entries_of(const fs::path& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path());
    return out;
}

void check_command_line(int argc, char** argv) {
    const std::vector<std::string> words = command_line_utf8(argc, argv);
    // Three words are the program's name and the two arguments. The size test comes first in the
    // checks below too, so a shorter list fails them without being indexed past its end.
    check(words.size() == 3, "command line: three words", std::to_string(words.size()));
    check(words.size() == 3 && words[1] == "用户甲", "command line: a Chinese word arrives as UTF-8",
          words.size() > 1 ? words[1] : "");
    check(words.size() == 3 && words[2] == "a b", "command line: a quoted word keeps its space");
    std::printf("     (the ANSI argv gave \"%s\" for the Chinese word)\n", argc > 1 ? argv[1] : "");
}

void check_console() {
    const UINT before = GetConsoleOutputCP();
    prepare_console();
    const UINT after = GetConsoleOutputCP();
    // GetConsoleOutputCP gives 0 when the process has no console, and then there is no code page
    // to compare.
    if (before == 0) {
        check(after == 0, "console: no console attached, nothing changed");
    } else {
        check(after == CP_UTF8, "console: output code page is UTF-8", std::to_string(before) + " -> " + std::to_string(after));
    }
}

void check_user_data_dir(const fs::path& base) {
    const wchar_t* saved = _wgetenv(L"APPDATA");
    // Copied at once, because the pointer from _wgetenv may not outlive the _wputenv_s calls
    // below.
    const std::wstring saved_value = saved ? saved : L"";

    const fs::path roaming = base / L"漫游";
    _wputenv_s(L"APPDATA", roaming.c_str());
    check(user_data_dir() == roaming / L"kuaishou-dl", "user folder: %APPDATA%\\kuaishou-dl",
          user_data_dir() ? path_to_utf8(*user_data_dir()) : "(none)");

    // An empty value removes the variable on Windows, so this is the unset case; the restore at
    // the end likewise leaves APPDATA unset if it was unset before.
    _wputenv_s(L"APPDATA", L"");
    const auto fallback = user_data_dir();
    check(fallback && fallback->is_absolute() && fallback->filename() == L"kuaishou-dl",
          "user folder: the shell's application-data folder when APPDATA is unset",
          fallback ? path_to_utf8(*fallback) : "(none)");

    _wputenv_s(L"APPDATA", saved_value.c_str());
}

void check_writability(const fs::path& base) {
    const fs::path dir = base / L"可写";
    fs::create_directories(dir);
    check(dir_is_writable(dir), "probe: a folder of the user's is writable");
    check(entries_of(dir).empty(), "probe: leaves nothing behind");
    check(!dir_is_writable(base / L"不存在"), "probe: a missing folder is not writable");
    { FilePtr f = open_file(base / L"文件", "wb"); }
    // Nothing can exist below a plain file, so this fails whatever rights the user has.
    // check_log_in_per_user_folder builds its unwritable program folder on the same file, so this
    // function has to run before it.
    check(!dir_is_writable(base / L"文件" / L"下级"), "probe: a folder below a plain file is not writable");
}

void check_log_in_per_user_folder(const fs::path& base) {
    const fs::path user = base / L"用户" / L"kuaishou-dl";
    const DataDir choice = choose_data_dir(base / L"文件" / L"程序", user, dir_is_writable);
    check(choice.per_user && choice.dir == user && fs::is_directory(user),
          "choice: an unwritable program folder moves to the per-user folder, which is made");
    set_data_dir(choice);
    check(data_dir() == user, "choice: DATA_DIR is the per-user folder");

    init_log_file(data_dir());
    start_log_file();
    log_info("中文消息");
    report_data_dir(nullptr);
    const fs::path log = log_file_path();
    // rfind from position 0 can match only at the very start, which makes it a prefix test.
    check(path_to_utf8(log.filename()).rfind("快手下载日志_", 0) == 0, "log: the file's Chinese name",
          path_to_utf8(log.filename()));
    const std::string text = read_all(log);
    check(text.rfind("【快手下载工具日志】启动时间：", 0) == 0, "log: header line first");
    check(text.find("] 中文消息\r\n") != std::string::npos, "log: UTF-8 line with the Windows line end");
    check(text.find("] [INFO] 程序目录不可写，配置和日志位于：" + path_to_utf8(user) + "\r\n") != std::string::npos,
          "log: the per-user folder is named");
}

}  // namespace

int main(int argc, char** argv) {
    check_command_line(argc, argv);
    check_console();

    wchar_t temp[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, temp);
    // Process 1234 gets ksdl-check-1234 with a folder inside whose name holds Chinese and a space,
    // so every path checked below has both.
    const fs::path base = fs::path(temp) / (L"ksdl-check-" + std::to_wstring(GetCurrentProcessId())) / L"数据 目录";
    fs::create_directories(base);

    check_user_data_dir(base);
    check_writability(base);
    check_log_in_per_user_folder(base);

    std::error_code ec;
    // The parent is the folder named after the process, so both levels go. With the error code, a
    // failed removal neither throws nor changes the result.
    fs::remove_all(base.parent_path(), ec);
    std::printf("%d passed, %d failed\n", PASSED, FAILED);
    return FAILED == 0 ? 0 : 1;
}
