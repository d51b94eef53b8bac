// PATH registration on systems with a POSIX shell: one export line appended to the user's
// ~/.bashrc, or ~/.zshrc when there is no ~/.bashrc.

#include "pathreg/shell_rc.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "pathreg/pathreg.h"
#include "runlog/runlog.h"
#include "util/files.h"
#include "util/home_dir.h"
#include "util/text.h"

std::string shell_path_command(std::string_view dir) {
    std::string quoted = "'";
    for (const char c : dir) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    quoted += '\'';
    return "export PATH=\"$PATH\":" + quoted;
}

std::string unquoted_shell_path_command(std::string_view dir) {
    return "export PATH=$PATH:" + std::string(dir);
}

bool has_shell_path_command(std::string_view rc_text, std::string_view dir) {
    return rc_text.find(shell_path_command(dir)) != std::string_view::npos ||
           rc_text.find(unquoted_shell_path_command(dir)) != std::string_view::npos;
}

namespace {

constexpr char MARKER_COMMENT[] = "# 快手下载工具自动添加PATH";

bool file_exists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// Appends and reports whether every byte reached the file.
std::optional<std::string> append_to_file(const std::filesystem::path& path, const std::string& text) {
    FilePtr file = open_file(path, "ab");
    if (!file) return errno_text(errno);
    if (std::fwrite(text.data(), 1, text.size(), file.get()) != text.size() || std::fflush(file.get()) != 0)
        return errno_text(errno);
    const int rc = std::fclose(file.release());
    if (rc != 0) return errno_text(errno);
    return std::nullopt;
}

PathResult append_failed(const std::string& error_text) {
    return {false, "添加失败：" + error_text + "（可手动添加）"};
}

}  // namespace

PathResult add_to_path_linux_mac(const std::string& dir_path) {
    const std::string command = shell_path_command(dir_path);

    std::optional<std::filesystem::path> rc_file;
    if (const auto home = home_dir()) {
        for (const char* name : {".bashrc", ".zshrc"}) {
            if (file_exists(*home / name)) {
                rc_file = *home / name;
                break;
            }
        }
    }
    if (!rc_file) return {false, "未找到bashrc/zshrc，无法自动添加，请手动执行：" + command};

    const std::string file_name = path_to_utf8(rc_file->filename());
    const std::string full_path = path_to_utf8(*rc_file);

    // A start-up file that cannot be read, or that is not UTF-8 text, is never written: an
    // append could not be checked against what is already there and might damage the file.
    const FileBytes existing = read_whole_file(*rc_file);
    if (!existing.bytes) return append_failed("无法读取" + full_path + "：" + errno_text(existing.error));
    if (!is_valid_utf8(*existing.bytes)) return append_failed(full_path + "不是有效的UTF-8文本");
    if (!is_valid_utf8(dir_path)) return append_failed("程序目录的名称不是有效的UTF-8文本：" + dir_path);

    if (has_shell_path_command(*existing.bytes, dir_path)) return {true, "目录已在" + file_name + "中：" + dir_path};

    const std::string addition = to_platform_line_ends("\n" + std::string(MARKER_COMMENT) + "\n" + command + "\n");
    if (const auto error = append_to_file(*rc_file, addition)) return append_failed(*error);

    return {true, "已追加到" + file_name + "：" + dir_path + "\n提示：执行 source " + full_path + " 生效"};
}
