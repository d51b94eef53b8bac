#include "config/user_id.h"

#include <algorithm>

#include "util/text.h"

namespace {

// C0, DEL and C1: the characters a terminal or a window takes for commands.
bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

std::optional<std::string> user_id_problem(std::string_view id) {
    if (id == "." || id == "..") return "不能是 . 或 ..";
    if (id.find_first_of("/\\") != std::string_view::npos) return "不能含 / 或 \\";
    const std::u32string text = utf8_to_u32(id);
    if (std::any_of(text.begin(), text.end(), is_control)) return "不能含控制字符";
    return std::nullopt;
}
