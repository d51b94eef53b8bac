/*
 * Checks configuration entries and hands back either the value or an http::Failure whose text
 * names the entry. Headers pass through one check of name and value, shared by the full list and
 * the lone User-Agent; the first bad header ends the list. The two numbers share a reader that
 * proves presence, type and finiteness, and their callers then add a range of their own.
 */
#include "feed/config_values.h"

#include <cmath>

#include "util/text.h"

namespace {

// The token characters of HTTP. A space, a colon or a non-ASCII byte is not among them, so a name
// holding one is refused.
bool is_token_char(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// What a value is, for a line that must not show the value itself (a header may hold a
// cookie or a token).
const char* kind_of(const Config& value) {
    if (value.is_boolean()) return "布尔值";
    if (value.is_number()) return "数字";
    if (value.is_array()) return "列表";
    if (value.is_object()) return "映射";
    return "非文本的值";
}

// A header goes out as Latin-1 bytes; text that would split the request or that Latin-1
// cannot carry is refused.
std::variant<http::Header, http::Failure> wire_header(const std::string& name, const Config& value) {
    if (name.empty() || !std::all_of(name.begin(), name.end(), is_token_char))
        return http::Failure{"请求头名称无效：" + name};
    if (!value.is_string()) return http::Failure{"请求头 " + name + " 的值必须是文本，实际是" + kind_of(value)};
    const std::u32string text = utf8_to_u32(value.get<std::string>());
    if (!text.empty() && is_white_space(text.front()))
        return http::Failure{"请求头 " + name + " 的值不能以空白字符开头"};
    std::string bytes;
    bytes.reserve(text.size());
    for (char32_t c : text) {
        if (c == U'\r' || c == U'\n' || c == 0) return http::Failure{"请求头 " + name + " 的值不能包含换行或空字符"};
        // Code points up to U+00FF become the byte of the same value: é (U+00E9) goes out as the
        // single byte E9, while 中 (U+4E2D) is refused.
        if (c > 0xFF) return http::Failure{"请求头 " + name + " 的值含有Latin-1以外的字符，无法发送"};
        bytes += static_cast<char>(c);
    }
    return http::Header{name, std::move(bytes)};
}

std::variant<double, http::Failure> number_of(const Config& config, const char* key) {
    // Presence is tested first because operator[] on a const JSON object must not be given a
    // missing key.
    if (!config.contains(key) || config[key].is_null()) return http::Failure{std::string("缺少配置项 ") + key};
    const Config& v = config[key];
    if (!v.is_number()) return http::Failure{std::string("配置项 ") + key + " 必须是数字，实际是：" + v.dump()};
    const double d = v.get<double>();
    // YAML can write .inf and .nan, which count as numbers and so pass the type test above.
    if (!std::isfinite(d)) return http::Failure{std::string("配置项 ") + key + " 必须是有限的数字"};
    return d;
}

}  // namespace

std::variant<std::vector<http::Header>, http::Failure> feed_headers(const Config& config, bool cookie_replaced) {
    std::vector<http::Header> out;
    // Requires `headers` to exist: a const lookup does not create it.
    const Config& headers = config["headers"];
    for (const auto& [name, value] : headers.items()) {
        // Null is skipped before the Cookie test, so a Cookie set to null leaves no marker even
        // when a source supplies the cookies.
        if (value.is_null()) continue;
        if (cookie_replaced && ascii_lower(name) == "cookie") {
            out.push_back(http::Header{"Cookie", ""});
            continue;
        }
        auto h = wire_header(name, value);
        if (auto* f = std::get_if<http::Failure>(&h)) return *f;
        out.push_back(std::get<http::Header>(std::move(h)));
    }
    return out;
}

std::variant<std::vector<http::Header>, http::Failure> user_agent_header(const Config& config) {
    const Config& headers = config["headers"];
    if (!headers.contains("User-Agent")) return http::Failure{"缺少配置项 headers.User-Agent"};
    const Config& ua = headers["User-Agent"];
    if (ua.is_null()) return std::vector<http::Header>{};
    auto h = wire_header("User-Agent", ua);
    if (auto* f = std::get_if<http::Failure>(&h)) return *f;
    return std::vector<http::Header>{std::get<http::Header>(std::move(h))};
}

std::variant<double, http::Failure> timeout_of(const Config& config) {
    auto v = number_of(config, "timeout");
    // A failure from number_of leaves `d` null and passes through unchanged. Zero is refused here,
    // whereas interval_of accepts it.
    if (auto* d = std::get_if<double>(&v); d && !(*d > 0)) return http::Failure{"配置项 timeout 必须大于0"};
    return v;
}

std::variant<double, http::Failure> interval_of(const Config& config) {
    auto v = number_of(config, "interval");
    if (auto* d = std::get_if<double>(&v); d && *d < 0) return http::Failure{"配置项 interval 不能为负数"};
    return v;
}

std::variant<std::string, http::Failure> api_url_of(const Config& config) {
    if (!config.contains("api_url") || config["api_url"].is_null()) return http::Failure{"缺少配置项 api_url"};
    if (!config["api_url"].is_string()) return http::Failure{"配置项 api_url 必须是文本"};
    return config["api_url"].get<std::string>();
}
