#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "config/template.h"

// The template of a video's file name (the `file_name` key), checked once at load: literal
// text and the fields {title} {id} {date} {time} {user_id} {author}; "{{" and "}}" stand for
// one brace. The name always ends in ".mp4", which the template leaves out.
struct NamePiece {
    enum class Kind { Text, Title, Id, Date, Time, UserId, Author };
    Kind kind = Kind::Text;
    std::string text;  // Text only
};
using NameTemplate = std::vector<NamePiece>;

// Today's name, "{title}_{id}".
inline constexpr std::string_view DEFAULT_FILE_NAME = "{title}_{id}";

// An unknown field, a lone brace, a template without {id} (two videos would share a name)
// and literal text that a file name cannot hold (a folder separator, a control character,
// : * ? " < > |) are errors.
[[nodiscard]] std::variant<NameTemplate, TemplateError> parse_name_template(std::string_view text);
