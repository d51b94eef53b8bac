#include "cookies/cookie_json.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "cookies/netscape_file.h"

using nlohmann::json;

namespace {

std::optional<std::string> text_member(const json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

bool true_member(const json& object, const char* name) {
    const auto it = object.find(name);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

// Whole Unix seconds; 0 for a session cookie. nullopt when the expiry is not a number.
std::optional<std::int64_t> expiry_of(const json& object) {
    if (true_member(object, "session")) return 0;
    auto it = object.find("expirationDate");
    if (it == object.end()) it = object.find("expires");
    if (it == object.end() || it->is_null()) return 0;
    if (!it->is_number()) return std::nullopt;
    const double seconds = it->get<double>();
    if (std::isnan(seconds)) return std::nullopt;
    if (seconds <= 0) return 0;  // -1: a session cookie
    if (seconds >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(std::floor(seconds));
}

bool one_field(const std::string& text) { return text.find_first_of("\t\r\n") == std::string::npos; }

// The element as a line of cookies.txt, read by the same rules as a file's line: what one
// format may not send, the other may not either.
std::optional<Cookie> cookie_of(const json& element) {
    if (!element.is_object()) return std::nullopt;
    const auto name = text_member(element, "name");
    const auto value = text_member(element, "value");
    const auto domain = text_member(element, "domain");
    const std::string path = text_member(element, "path").value_or("/");
    const auto expiry = expiry_of(element);
    if (!name || !value || !domain || !expiry) return std::nullopt;
    if (!one_field(*name) || !one_field(*value) || !one_field(*domain) || !one_field(path)) return std::nullopt;
    // Without hostOnly, a leading dot is what marks a cookie for the sub-domains too.
    const auto host_only_it = element.find("hostOnly");
    const bool host_only = host_only_it != element.end() && host_only_it->is_boolean() ? host_only_it->get<bool>()
                                                                                        : !domain->starts_with('.');
    const std::string line = *domain + '\t' + (host_only ? "FALSE" : "TRUE") + '\t' + path + '\t' +
                             (true_member(element, "secure") ? "TRUE" : "FALSE") + '\t' + std::to_string(*expiry) +
                             '\t' + *name + '\t' + *value;
    NetscapeFile read = parse_netscape_cookies(line);
    if (read.cookies.size() != 1 || read.unreadable) return std::nullopt;
    return std::move(read.cookies.front());
}

}  // namespace

std::optional<JsonCookies> parse_json_cookies(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    const json parsed = json::parse(text, nullptr, false);
    if (parsed.is_discarded()) return std::nullopt;
    const json* elements = &parsed;
    if (parsed.is_object()) {
        const auto it = parsed.find("cookies");
        if (it == parsed.end()) return std::nullopt;
        elements = &*it;
    }
    if (!elements->is_array()) return std::nullopt;
    // An array of something else (numbers, texts, objects without a cookie's members) is no export.
    if (!elements->empty() && std::none_of(elements->begin(), elements->end(), [](const json& e) {
            return e.is_object() && e.contains("name") && e.contains("value");
        }))
        return std::nullopt;
    JsonCookies out;
    for (const json& element : *elements) {
        if (auto cookie = cookie_of(element))
            out.cookies.push_back(std::move(*cookie));
        else
            ++out.unreadable;
    }
    return out;
}
