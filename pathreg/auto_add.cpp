// Asks on the console whether to register the program directory, then hands over to the
// variant for this system.

#include "pathreg/auto_add.h"

#include <cstdio>
#include <optional>
#include <string>

#include "system/path_membership.h"
#include "system/program_dir.h"
#include "pathreg/pathreg.h"
#include "runlog/runlog.h"
#include "util/files.h"
#include "util/text.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
constexpr bool ON_WINDOWS = true;
bool stdout_is_terminal() { return _isatty(_fileno(stdout)) != 0; }
#else
constexpr bool ON_WINDOWS = false;
bool stdout_is_terminal() { return isatty(fileno(stdout)) != 0; }
#endif

// One line of standard input without its line end; nothing when the input ends (or fails)
// before a single character arrives. A last line without a line end still counts.
std::optional<std::string> read_console_line() {
    std::string line;
    for (;;) {
        const int c = std::fgetc(stdin);
        if (c == EOF) {
            if (line.empty()) return std::nullopt;
            return line;
        }
        if (c == '\n') return line;
        line += static_cast<char>(c);
    }
}

}  // namespace

bool accepts_answer(std::string_view line) {
    std::string answer = trim_white_space(line);
    for (char& c : answer)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return answer == "y";
}

PathResult auto_add_to_path(bool prompt_user) {
    const std::string dir = path_to_utf8(program_dir());

    if (is_in_path(program_dir())) return {true, "程序目录已在系统PATH中：" + dir};

    if (prompt_user) {
        if (!stdout_is_terminal()) return {false, "非交互式终端，跳过自动添加PATH"};

        // Console only: the question and the prompt are never logged.
        write_console("是否将程序目录添加到系统PATH？（添加后可在任意目录执行该程序）\n目录：" + dir + "\n");
        write_console("输入 y 确认添加，其他跳过：");
        const std::optional<std::string> line = read_console_line();
        if (!line || !accepts_answer(*line)) return {false, "用户取消添加PATH"};
    }

    if constexpr (ON_WINDOWS)
        return add_to_path_windows(dir);
    else
        return add_to_path_linux_mac(dir);
}
