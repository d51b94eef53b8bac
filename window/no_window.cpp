#include "window/no_window.h"

#include <cstdio>
#include <string>

void report_no_window(std::string_view reason) {
    std::string text = "[ERR] 无法启动图形界面：";
    text += reason;
    text += "\n提示：没有图形界面时，请改用命令行模式运行：--no-gui -u 用户ID\n";
    std::fflush(stdout);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}
