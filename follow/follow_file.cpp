/*
 * Finds, reads and edits the list file, joining disk access to the text decoding and the list
 * parsing. Both readers go through read_small_file and then text_of, but differ on a missing file:
 * an error for a run, empty text for an editor. Edits do not use the readers; they decode and
 * encode inside the callback given to edit_user_file, so that reading, editing and writing stay
 * one step.
 */
#include "follow/follow_file.h"

#include <cerrno>

#include "system/data_dir.h"
#include "system/user_file.h"
#include "util/files.h"
#include "util/small_file.h"

std::filesystem::path follow_file_path() { return data_dir() / "follow.txt"; }

namespace {

// The list's text from its bytes, or why they are not one.
std::variant<FollowText, std::string> text_of(const std::string& bytes) {
    auto text = decode_follow_text(bytes);
    if (!text) return std::string(NOT_UTF8_TEXT);
    return std::move(*text);
}

}  // namespace

std::variant<FollowList, FollowFileError> read_follow_file(const std::filesystem::path& path) {
    const FileBytes file = read_small_file(path);
    const std::string where = path_to_utf8(path);
    if (!file.opened && file.error == ENOENT)
        return FollowFileError{"[ERR] 关注列表加载失败：找不到关注列表 " + where +
                               "（请在config.yaml所在目录创建follow.txt，每行一个用户ID）"};
    auto text = file.bytes ? text_of(*file.bytes) : std::variant<FollowText, std::string>(small_file_failure(file));
    if (auto* why = std::get_if<std::string>(&text))
        return FollowFileError{"[ERR] 关注列表加载失败：无法读取 " + where + "（" + *why + "）"};
    return parse_follow_list(std::get<FollowText>(text).text);
}

std::variant<FollowText, std::string> follow_file_text(const std::filesystem::path& path) {
    const FileBytes file = read_small_file(path);
    if (!file.opened && file.error == ENOENT) return FollowText{};
    if (!file.bytes) return small_file_failure(file);
    return text_of(*file.bytes);
}

FollowFileEdit edit_follow_file(const std::filesystem::path& path,
                                const std::function<std::string(const std::string&)>& edit) {
    FollowFileEdit out;
    // Set when the callback refuses the bytes. Its nullopt alone only says that there is nothing
    // to write, as it also does for an unchanged text.
    std::optional<std::string> unreadable;
    auto error = edit_user_file(
        path,
        [&](const std::optional<std::string>& bytes) -> std::optional<std::string> {
            if (bytes && bytes->size() > MAX_SMALL_FILE) {
                unreadable = small_file_failure({std::nullopt, true, EFBIG});
                return std::nullopt;
            }
            // With no file yet, the empty string decodes as Utf8, so a new list is written in
            // UTF-8.
            auto text = text_of(bytes.value_or(""));
            if (auto* why = std::get_if<std::string>(&text)) {
                unreadable = *why;
                return std::nullopt;
            }
            const FollowText& current = std::get<FollowText>(text);
            const std::string edited = edit(current.text);
            if (edited == current.text) return std::nullopt;
            out.changed = true;
            return encode_follow_text(edited, current.encoding);
        },
        NewFileMode::Shared);
    if (unreadable) error = unreadable;
    // changed was set before the write took place, so a failure after that has to take it back.
    if (error) out.changed = false;
    out.error = std::move(error);
    return out;
}
