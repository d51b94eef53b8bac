/*
 * Reads follow.txt into rows for display, adds or removes one creator in it, and turns the outcome
 * of each edit into a line to log. Reading pairs each parsed creator with the last clean sync of
 * the save folder that the configuration gives for its id. Both edits hand edit_follow_file a
 * function from the old text to the new one, then report in the same order: a write error, an
 * unchanged file, success. Nothing is kept between calls.
 */
#include "follow/followed.h"

#include <algorithm>

#include "config/config.h"
#include "config/template.h"
#include "config/user_id.h"
#include "follow/follow_file.h"
#include "sync/last_clean_sync.h"
#include "util/files.h"
#include "util/text.h"

namespace {

// The save folder of `id` as config.yaml names it, without loading the configuration in
// force; nothing when the file or its template cannot be read.
std::optional<std::filesystem::path> save_path_of(const std::optional<Config>& config, const std::string& id) {
    if (!config) return std::nullopt;
    const auto prefix = config->find("save_dir_prefix");
    // The type test must come before get<std::string>, which throws on a value that is not text.
    if (prefix == config->end() || !prefix->is_string()) return std::nullopt;
    auto filled = fill_template(prefix->get<std::string>(), id);
    if (const auto* dir = std::get_if<std::string>(&filled)) return path_from_utf8(*dir);
    return std::nullopt;
}

bool has_line_break(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

std::string write_failure(const std::filesystem::path& file, const std::string& error) {
    return "[ERR] 关注列表保存失败：" + path_to_utf8(file) + "（" + error + "）";
}

}  // namespace

FollowedRows read_followed_rows(const std::filesystem::path& follow_file) {
    FollowedRows out;
    const auto text = follow_file_text(follow_file);
    if (const auto* why = std::get_if<std::string>(&text)) {
        out.error = "[ERR] 关注列表加载失败：无法读取 " + path_to_utf8(follow_file) + "（" + *why + "）";
        return out;
    }
    FollowList list = parse_follow_list(std::get<FollowText>(text).text);
    out.warnings = std::move(list.warnings);
    // Read once, so that all rows use the same configuration. Without one, the creators are still
    // listed, each with an empty last_sync.
    const std::optional<Config> config = read_config_as_written();
    for (Creator& creator : list.creators) {
        // The creator is moved into the row first, so from here on its id must be read from
        // row.creator.
        FollowedRow row{std::move(creator), {}};
        if (const auto save_path = save_path_of(config, row.creator.id))
            row.last_sync = last_clean_sync(*save_path).value_or("");
        out.rows.push_back(std::move(row));
    }
    return out;
}

FollowEdit follow_creator(const std::filesystem::path& follow_file, Creator creator) {
    creator.id = trim_white_space(creator.id);
    creator.name = trim_white_space(creator.name);
    if (creator.id.empty()) return {false, "[ERR] 用户ID不能为空！"};
    if (const auto problem = user_id_problem(creator.id))
        return {false, "[ERR] 用户ID无效（" + *problem + "）：" + shown_escaped(creator.id)};
    // Trimming took white space from the ends only. Decoding to code points lets the check below
    // find it inside the id, beyond ASCII too: "a b" would be read back as id "a" with name "b".
    // The check also has to precede the trial parse, whose front() needs the line to give a
    // creator, and a line beginning with "#" gives none.
    const std::u32string id = utf8_to_u32(creator.id);
    if (creator.id.starts_with('#') || std::any_of(id.begin(), id.end(), is_white_space))
        return {false, "[ERR] 用户ID不能含空白字符或以#开头：" + creator.id};
    // A name is one line, and a "#" after white space would turn its rest into a comment.
    if (has_line_break(creator.name) || parse_follow_list(creator.id + " " + creator.name).creators.front().name != creator.name)
        creator.name.clear();
    const FollowFileEdit edit =
        edit_follow_file(follow_file, [&](const std::string& text) { return add_to_follow_list(text, creator); });
    if (edit.error) return {false, write_failure(follow_file, *edit.error)};
    if (!edit.changed) return {false, "[INFO] 已在关注列表中：" + creator.id};
    return {true, "[OK] 已关注：" + creator_label(creator)};
}

// Unlike follow_creator, this neither trims nor checks the id, so an odd one that already stands
// in the file can still be removed.
FollowEdit unfollow_creator(const std::filesystem::path& follow_file, const std::string& id) {
    const FollowFileEdit edit =
        edit_follow_file(follow_file, [&](const std::string& text) { return remove_from_follow_list(text, id); });
    if (edit.error) return {false, write_failure(follow_file, *edit.error)};
    if (!edit.changed) return {false, "[INFO] 不在关注列表中：" + id};
    return {true, "[OK] 已取消关注：" + id};
}
