/*
 * Parses the list's text into creators and warnings, and edits that text by adding or removing
 * lines. raw_lines cuts the text into contents and line ends, and listed_on finds the id and name
 * in a content; parsing and both edits go through these two, so they agree on which id a line
 * lists. The edits work on the text rather than on a FollowList, which no longer has the comments,
 * blank lines and line ends.
 */
#include "follow/follow_list.h"

#include <optional>
#include <set>

#include "config/user_id.h"
#include "links/profile_link.h"
#include "runlog/runlog.h"
#include "util/text.h"

namespace {

constexpr std::string_view BOM = "\xEF\xBB\xBF";

// One line of the file without its line end, split into what it lists.
struct ListedLine {
    std::string id;
    std::string name;
};

// The line's content with its comment removed: "#" at the start or after white space.
std::u32string without_comment(std::u32string_view line) {
    // In "3xa # x" the "#" follows a space, so "3xa " is left; in "3xa a#b" it follows a letter
    // and stays text.
    for (std::size_t k = 0; k < line.size(); ++k)
        if (line[k] == U'#' && (k == 0 || is_white_space(line[k - 1]))) return std::u32string(line.substr(0, k));
    return std::u32string(line);
}

std::optional<ListedLine> listed_on(std::string_view line) {
    const std::u32string content = without_comment(utf8_to_u32(line));
    std::size_t first = 0;
    while (first < content.size() && is_white_space(content[first])) ++first;
    if (first == content.size()) return std::nullopt;
    std::size_t end = first;
    while (end < content.size() && !is_white_space(content[end])) ++end;
    ListedLine listed;
    listed.id = u32_to_utf8(content.substr(first, end - first));
    listed.name = trim_white_space(u32_to_utf8(content.substr(end)));
    return listed;
}

// The lines of the text, each with its own line end ("" for a last line without one).
struct RawLine {
    std::string_view content;
    std::string_view end;
};

// The views point into `text`, which must outlive the result. Contents and ends joined in order
// give the text back exactly; a text that closes with a line end yields no extra empty line.
std::vector<RawLine> raw_lines(std::string_view text) {
    std::vector<RawLine> lines;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        if (nl == std::string_view::npos) {
            lines.push_back({text, {}});
            break;
        }
        const bool crlf = nl > 0 && text[nl - 1] == '\r';
        // For "3xa\r\n", nl is 4: the content is the first 3 characters and the end is the 2 from
        // index 3.
        lines.push_back({text.substr(0, crlf ? nl - 1 : nl), text.substr(crlf ? nl - 1 : nl, crlf ? 2 : 1)});
        text.remove_prefix(nl + 1);
    }
    return lines;
}

std::string_view strip_bom(std::string_view text) {
    if (text.starts_with(BOM)) text.remove_prefix(BOM.size());
    return text;
}

}  // namespace

FollowList parse_follow_list(std::string_view text) {
    FollowList list;
    std::set<std::string> seen;
    std::size_t line_num = 0;
    for (const RawLine& line : raw_lines(strip_bom(text))) {
        // Counted before blank and comment lines are skipped, so a warning gives the line's place
        // in the file.
        ++line_num;
        auto listed = listed_on(line.content);
        if (!listed) continue;
        // A link is judged by the id it leads to, when a run follows it.
        const auto problem = names_an_address(listed->id) ? std::nullopt : user_id_problem(listed->id);
        if (problem) {
            list.warnings.push_back("[WARN] 关注列表第 " + std::to_string(line_num) + " 行的用户ID无效（" + *problem +
                                    "），已忽略：" + shown_escaped(listed->id));
            continue;
        }
        // insert copies the id into the set, so moving it into the list below leaves the set
        // intact.
        if (!seen.insert(listed->id).second) {
            list.warnings.push_back("[WARN] 关注列表第 " + std::to_string(line_num) + " 行的用户ID重复，已忽略：" +
                                    listed->id);
            continue;
        }
        list.creators.push_back({std::move(listed->id), std::move(listed->name)});
    }
    return list;
}

std::string creator_label(const Creator& creator) {
    return creator.name.empty() ? creator.id : creator.name + "（" + creator.id + "）";
}

std::string add_to_follow_list(std::string_view text, const Creator& creator) {
    const std::string platform_line_end = to_platform_line_ends("\n");
    std::string_view line_end = platform_line_end;
    const auto lines = raw_lines(strip_bom(text));
    for (const RawLine& line : lines) {
        if (!line.end.empty()) {
            line_end = line.end;
            break;
        }
    }
    for (const RawLine& line : lines) {
        const auto listed = listed_on(line.content);
        if (listed && listed->id == creator.id) return std::string(text);
    }
    std::string out(text);
    // Without this the new id would be glued to an unterminated last line.
    if (!lines.empty() && lines.back().end.empty()) out += line_end;
    out += creator.id;
    if (!creator.name.empty()) out += " " + creator.name;
    out += line_end;
    return out;
}

std::string remove_from_follow_list(std::string_view text, std::string_view id) {
    std::string out;
    if (text.starts_with(BOM)) out += BOM;
    // The mark comes off before the split; otherwise it would be part of the first line's id,
    // which would then never match.
    for (const RawLine& line : raw_lines(strip_bom(text))) {
        const auto listed = listed_on(line.content);
        if (listed && listed->id == id) continue;
        out += line.content;
        out += line.end;
    }
    return out;
}
