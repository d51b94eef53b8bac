#include "follow/follow_file.h"

#include <cerrno>

#include "system/data_dir.h"
#include "util/files.h"

std::filesystem::path follow_file_path() { return data_dir() / "follow.txt"; }

std::variant<FollowList, FollowFileError> read_follow_file(const std::filesystem::path& path) {
    const FileBytes file = read_whole_file(path);
    const std::string where = path_to_utf8(path);
    if (!file.opened && file.error == ENOENT)
        return FollowFileError{"[ERR] 关注列表加载失败：找不到关注列表 " + where +
                               "（请在config.yaml所在目录创建follow.txt，每行一个用户ID）"};
    if (!file.bytes) return FollowFileError{"[ERR] 关注列表加载失败：无法读取 " + where + "（" + errno_text(file.error) + "）"};
    return parse_follow_list(*file.bytes);
}

std::optional<std::string> follow_file_text(const std::filesystem::path& path) {
    const FileBytes file = read_whole_file(path);
    if (!file.opened && file.error == ENOENT) return std::string();
    return file.bytes;
}

std::optional<std::string> write_follow_file(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    std::error_code ec;
    {
        FilePtr out = open_file(temporary, "wb");
        if (!out) return errno_text(errno);
        // The list replaces the old one only once all of it is on the disk.
        if (std::fwrite(text.data(), 1, text.size(), out.get()) != text.size() || std::fflush(out.get()) != 0 ||
            !flush_to_disk(out.get())) {
            const std::string error = errno_text(errno);
            out.reset();
            std::filesystem::remove(temporary, ec);
            return error;
        }
    }
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        return error_text(ec);
    }
    return std::nullopt;
}
