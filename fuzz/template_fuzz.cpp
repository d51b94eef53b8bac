// fill_template on any template and user id. A template built from escaped text around one
// placeholder always fills to that text with the user id in place; whether a template is
// accepted never depends on the user id.
#include <string>
#include <variant>

#include "config/template.h"
#include "fuzz/fuzz_check.h"

namespace {

std::string escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '{' || c == '}') out += c;
    }
    return out;
}

bool accepted(const std::variant<std::string, TemplateError>& r) { return std::holds_alternative<std::string>(r); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [tmpl, rest] = split_at_nul(as_text(data, size));
    const auto [user_id, tail] = split_at_nul(rest);

    // Any template: no crash, and the user id (which may hold braces itself) plays no part
    // in whether it is accepted.
    const auto filled = fill_template(tmpl, user_id);
    require(accepted(filled) == accepted(fill_template(tmpl, "")), "acceptance does not depend on the user id");
    if (const auto* error = std::get_if<TemplateError>(&filled)) require(!error->text.empty(), "a refusal says why");

    // Escaped text around the placeholder fills to exactly that text and the user id.
    const std::string built = escape(tmpl) + "{user_id}" + escape(tail);
    const auto round = fill_template(built, user_id);
    require(accepted(round), "escaped text with {user_id} is accepted");
    require(std::get<std::string>(round) == std::string(tmpl) + std::string(user_id) + std::string(tail),
            "doubled braces stand for one brace and {user_id} for the id exactly");
    const auto plain = fill_template(escape(tmpl), user_id);
    require(accepted(plain) && std::get<std::string>(plain) == tmpl, "escaped text without a placeholder is itself");
    return 0;
}
