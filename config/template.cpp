#include "config/template.h"

std::variant<std::string, TemplateError> fill_template(std::string_view tmpl, std::string_view user_id) {
    std::string out;
    out.reserve(tmpl.size() + user_id.size());
    for (size_t i = 0; i < tmpl.size(); ++i) {
        const char c = tmpl[i];
        if (c == '}') {
            if (i + 1 < tmpl.size() && tmpl[i + 1] == '}') {
                out += '}';
                ++i;
                continue;
            }
            return TemplateError{"单独的右花括号 '}'（位置 " + std::to_string(i) + "）"};
        }
        if (c != '{') {
            out += c;
            continue;
        }
        if (i + 1 < tmpl.size() && tmpl[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        const size_t close = tmpl.find('}', i + 1);
        if (close == std::string_view::npos)
            return TemplateError{"单独的左花括号 '{'（位置 " + std::to_string(i) + "）"};
        const std::string_view name = tmpl.substr(i + 1, close - i - 1);
        if (name != "user_id") return TemplateError{"不支持的占位符 {" + std::string(name) + "}，只能使用 {user_id}"};
        out += user_id;
        i = close;
    }
    return out;
}
