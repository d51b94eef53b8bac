#include "system/autostart_entry.h"

#include "util/files.h"

std::string run_value_command(const std::filesystem::path& program) {
    return "\"" + path_to_utf8(program) + "\" " + std::string(MINIMIZED_OPTION);
}

std::string desktop_exec_argument(std::string_view argument) {
    std::string quoted = "\"";
    for (const char c : argument) {
        switch (c) {
            case '"': quoted += "\\\\\""; break;   // \" , its backslash doubled as a string value
            case '`': quoted += "\\\\`"; break;
            case '$': quoted += "\\\\$"; break;
            case '\\': quoted += "\\\\\\\\"; break;  // \\ , each backslash doubled again
            case '\n': quoted += "\\n"; break;
            case '\t': quoted += "\\t"; break;
            case '\r': quoted += "\\r"; break;
            case '%': quoted += "%%"; break;
            default: quoted += c;
        }
    }
    return quoted + "\"";
}

std::string desktop_exec_line(const std::filesystem::path& program) {
    return desktop_exec_argument(path_to_utf8(program)) + " " + std::string(MINIMIZED_OPTION);
}

std::string autostart_desktop_entry(const std::filesystem::path& program) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Kuaishou Video Downloader\n"
           "Name[zh_CN]=快手视频下载工具\n"
           "Comment=Keep the followed creators in sync\n"
           "Comment[zh_CN]=自动同步关注列表\n"
           "Exec=" +
           desktop_exec_line(program) +
           "\n"
           "Icon=kuaishou-dl\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

std::string desktop_entry_exec(std::string_view entry) {
    bool in_main_group = false;
    while (!entry.empty()) {
        const std::size_t end = entry.find('\n');
        std::string_view line = entry.substr(0, end);
        entry = end == std::string_view::npos ? std::string_view() : entry.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.starts_with("[")) {
            in_main_group = line == "[Desktop Entry]";
            continue;
        }
        if (!in_main_group || !line.starts_with("Exec")) continue;
        std::string_view rest = line.substr(4);
        while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        if (!rest.starts_with("=")) continue;
        rest.remove_prefix(1);
        while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        return std::string(rest);
    }
    return {};
}
