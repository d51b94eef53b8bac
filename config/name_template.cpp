/*
 * Turns a file name template into a list of literal and field pieces in one left-to-right pass,
 * stopping at the first error. Neighbouring literal characters gather in one piece, and each field
 * becomes a piece without text. Positions in messages are byte offsets counted from zero.
 */
#include "config/name_template.h"

#include <array>
#include <utility>

namespace {

// Names must match exactly, case included. The error text for an unknown field spells this list
// out again, so the two change together.
constexpr std::array<std::pair<std::string_view, NamePiece::Kind>, 6> FIELDS{{
    {"title", NamePiece::Kind::Title},
    {"id", NamePiece::Kind::Id},
    {"date", NamePiece::Kind::Date},
    {"time", NamePiece::Kind::Time},
    {"user_id", NamePiece::Kind::UserId},
    {"author", NamePiece::Kind::Author},
}};

bool unfit_for_a_name(char c) {
    // Where char is signed, the bytes of multi-byte UTF-8 are negative and would pass for control
    // characters without this cast.
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x1F || byte == 0x7F) return true;
    switch (c) {
        case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|': return true;
        default: return false;
    }
}

void add_text(NameTemplate& pieces, char c) {
    if (pieces.empty() || pieces.back().kind != NamePiece::Kind::Text) pieces.push_back({NamePiece::Kind::Text, {}});
    pieces.back().text += c;
}

}  // namespace

std::variant<NameTemplate, TemplateError> parse_name_template(std::string_view text) {
    NameTemplate pieces;
    bool has_id = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '}') {
            if (i + 1 < text.size() && text[i + 1] == '}') {
                add_text(pieces, '}');
                ++i;
                continue;
            }
            return TemplateError{"单独的右花括号 '}'（位置 " + std::to_string(i) + "）"};
        }
        if (c != '{') {
            if (unfit_for_a_name(c))
                return TemplateError{"文件名不能含有控制字符或 \\ / : * ? \" < > |（位置 " + std::to_string(i) + "）"};
            add_text(pieces, c);
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '{') {
            add_text(pieces, '{');
            ++i;
            continue;
        }
        // The first closing brace ends the field, so "{title_{id}" yields the name "title_{id",
        // which is then refused as unknown.
        const size_t close = text.find('}', i + 1);
        if (close == std::string_view::npos) return TemplateError{"单独的左花括号 '{'（位置 " + std::to_string(i) + "）"};
        const std::string_view name = text.substr(i + 1, close - i - 1);
        bool known = false;
        for (const auto& [field, kind] : FIELDS)
            if (name == field) {
                pieces.push_back({kind, {}});
                has_id = has_id || kind == NamePiece::Kind::Id;
                known = true;
            }
        if (!known)
            return TemplateError{"不支持的占位符 {" + std::string(name) +
                                 "}，只能使用 {title} {id} {date} {time} {user_id} {author}"};
        // The loop's own increment then steps past the closing brace.
        i = close;
    }
    if (!has_id) return TemplateError{"必须含有 {id}，否则不同视频会得到同一个文件名"};
    return pieces;
}
