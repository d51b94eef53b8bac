#pragma once

#include <string>
#include <string_view>
#include <variant>

struct TemplateError {
    std::string text;
};

// Fills a configuration template: "{user_id}" becomes the user id exactly as given, "{{" and
// "}}" stand for one literal brace. Any other placeholder (empty, numbered, another name, or
// user_id with a format, conversion, attribute or index after it) and a lone brace are errors.
[[nodiscard]] std::variant<std::string, TemplateError> fill_template(std::string_view tmpl, std::string_view user_id);
