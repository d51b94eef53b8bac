// Starting with the session on systems that follow the XDG autostart rules: a desktop entry
// in $XDG_CONFIG_HOME/autostart (~/.config/autostart when the variable is unset or relative).

#include "system/autostart.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>

#include <unistd.h>

#include "system/autostart_entry.h"
#include "util/files.h"
#include "util/home_dir.h"

namespace {

std::optional<std::filesystem::path> autostart_file() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
        const std::filesystem::path base = path_from_utf8(xdg);
        if (base.is_absolute()) return base / "autostart" / AUTOSTART_FILE_NAME;
    }
    const auto home = home_dir();
    if (!home || !home->is_absolute()) return std::nullopt;
    return *home / ".config" / "autostart" / AUTOSTART_FILE_NAME;
}

std::optional<std::string> read_text(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

AutostartState read_autostart(const std::filesystem::path& program) {
    const auto file = autostart_file();
    if (!file) return AutostartState::Absent;
    std::error_code ec;
    if (!std::filesystem::exists(*file, ec)) return AutostartState::Absent;
    const auto text = read_text(*file);
    if (!text) return AutostartState::Stale;
    return desktop_entry_exec(*text) == desktop_exec_line(program) ? AutostartState::Current : AutostartState::Stale;
}

AutostartChange enable_autostart(const std::filesystem::path& program) {
    const auto file = autostart_file();
    if (!file) return {false, "无法确定自动启动文件夹（XDG_CONFIG_HOME 和 HOME 均未设置）"};
    std::error_code ec;
    std::filesystem::create_directories(file->parent_path(), ec);
    if (ec) return {false, "无法创建文件夹 " + path_to_utf8(file->parent_path()) + "：" + ec.message()};
    // Written beside the real name and renamed over it, so that the session never finds half
    // an entry.
    const std::filesystem::path temp =
        file->parent_path() / ("." + std::string(AUTOSTART_FILE_NAME) + "." + std::to_string(::getpid()) + ".tmp");
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << autostart_desktop_entry(program);
        out.flush();
        if (!out) {
            std::filesystem::remove(temp, ec);
            return {false, "无法写入 " + path_to_utf8(temp)};
        }
    }
    std::filesystem::rename(temp, *file, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return {false, "无法写入 " + path_to_utf8(*file) + "：" + ec.message()};
    }
    return {true, {}};
}

AutostartChange disable_autostart() {
    const auto file = autostart_file();
    if (!file) return {true, {}};
    std::error_code ec;
    std::filesystem::remove(*file, ec);
    if (ec) return {false, "无法删除 " + path_to_utf8(*file) + "：" + ec.message()};
    return {true, {}};
}

std::string autostart_place() {
    const auto file = autostart_file();
    return file ? path_to_utf8(*file) : std::string(AUTOSTART_FILE_NAME);
}
