/*
 * Writes the feed request body by hand and reads the feed's answers. Writing goes through two
 * functions, a recursive one for values and one for strings, so that separators and escapes come
 * out the same at every level, object keys included. Reading finds the character set, brings the
 * bytes to UTF-8 and parses them under a depth limit; a body that cannot be used comes back as a
 * ParseFailure with its reason. The other helpers judge fields of a parsed response loosely or
 * render it for people.
 */
#include "feed/feed_json.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "util/charset.h"
#include "util/text.h"

namespace {

// Bounds the nesting of a parsed response, and with it the recursion in write_value when a cursor
// from that response is sent back.
constexpr int MAX_DEPTH = 512;

void write_string(std::string& out, std::string_view utf8) {
    out += '"';
    for (char32_t c : utf8_to_u32(utf8)) {
        switch (c) {
            case U'"': out += "\\\""; continue;
            case U'\\': out += "\\\\"; continue;
            case U'\b': out += "\\b"; continue;
            case U'\f': out += "\\f"; continue;
            case U'\n': out += "\\n"; continue;
            case U'\r': out += "\\r"; continue;
            case U'\t': out += "\\t"; continue;
            default: break;
        }
        char buf[16];
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else if (c <= 0xFFFF) {
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
            out += buf;
        } else {
            // Splits the code point into a surrogate pair. For U+1F600, v is 0xF600; its upper
            // bits give 0xD800 + 0x3D = d83d and its lower ten give 0xDC00 + 0x200 = de00. The
            // twelve characters and the closing zero fit in buf.
            const unsigned v = static_cast<unsigned>(c) - 0x10000;
            std::snprintf(buf, sizeof buf, "\\u%04x\\u%04x", 0xD800 + (v >> 10), 0xDC00 + (v & 0x3FF));
            out += buf;
        }
    }
    out += '"';
}

void write_value(std::string& out, const Json& v) {
    switch (v.type()) {
        case Json::value_t::string: write_string(out, v.get_ref<const std::string&>()); break;
        case Json::value_t::array: {
            out += '[';
            bool first = true;
            for (const auto& e : v) {
                if (!first) out += ", ";
                first = false;
                write_value(out, e);
            }
            out += ']';
            break;
        }
        case Json::value_t::object: {
            out += '{';
            bool first = true;
            for (const auto& [k, e] : v.items()) {
                if (!first) out += ", ";
                first = false;
                write_string(out, k);
                out += ": ";
                write_value(out, e);
            }
            out += '}';
            break;
        }
        // Numbers, booleans and null hold nothing to escape or separate, so the library's own text
        // serves.
        default: out += v.dump(); break;
    }
}

struct TooDeep {};

// `text/html; Charset="GBK"` gives `gbk`: the header is lowered first, whatever follows the next
// semicolon is dropped, then quotes and spaces go. An empty result means that no set was named.
std::string charset_of(std::string_view content_type) {
    const std::string ct = ascii_lower(content_type);
    const size_t at = ct.find("charset=");
    if (at == std::string::npos) return "";
    std::string cs = ct.substr(at + 8);
    cs = cs.substr(0, cs.find(';'));
    cs.erase(std::remove_if(cs.begin(), cs.end(), [](char c) { return c == '"' || c == '\'' || c == ' '; }), cs.end());
    return cs;
}

std::string charset_failure_text(const CharsetFailure& failure, const std::string& charset) {
    switch (failure.kind) {
        // The offset counts from zero, while the message counts bytes from one.
        case CharsetFailure::Kind::InvalidBytes:
            return "响应不是有效的" + charset + "文本：第 " + std::to_string(failure.offset + 1) + " 字节无法解码";
        case CharsetFailure::Kind::TooLong:
            return "响应过大（转为UTF-8后超过 " + std::to_string(MAX_FEED_BODY / (1024 * 1024)) + " MiB）";
        case CharsetFailure::Kind::UnknownName: break;
    }
    return "不支持的字符集：" + charset;
}

}  // namespace

std::string feed_request_body(std::string_view user_id, const Json& pcursor) {
    std::string out = "{\"user_id\": ";
    write_string(out, user_id);
    out += ", \"pcursor\": ";
    write_value(out, pcursor);
    out += ", \"page\": \"profile\"}";
    return out;
}

bool is_blank(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: return true;
        case Json::value_t::boolean: return !v.get<bool>();
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        // Integers are compared as doubles too, so 0, 0.0 and -0.0 are all blank.
        case Json::value_t::number_float: return v.get<double>() == 0;
        case Json::value_t::string: return v.get_ref<const std::string&>().empty();
        case Json::value_t::array:
        case Json::value_t::object: return v.empty();
        default: return false;
    }
}

// find gives end() on a value that is not an object, so its members count as blank instead of
// raising an error.
bool member_is_blank(const Json& object, const char* name) {
    const auto it = object.find(name);
    return it == object.end() || is_blank(*it);
}

bool result_is_one(const Json& response) {
    const auto it = response.find("result");
    if (it == response.end()) return false;
    // A JSON boolean is not a number to the library, so true needs a test of its own.
    if (it->is_boolean()) return it->get<bool>();
    return it->is_number() && it->get<double>() == 1.0;
}

std::variant<Json, ParseFailure> parse_feed_body(const std::string& body, std::string_view content_type) {
    const std::string charset = charset_of(content_type);
    std::string text;
    // ASCII is a subset of UTF-8, so these names need no conversion; bytes that do not form UTF-8
    // are left for the parser to reject.
    if (charset.empty() || charset == "utf-8" || charset == "utf8" || charset == "us-ascii" || charset == "ascii") {
        text = body;
        if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    } else {
        auto decoded = decode_to_utf8(body, charset, MAX_FEED_BODY);
        if (const auto* failure = std::get_if<CharsetFailure>(&decoded))
            return ParseFailure{charset_failure_text(*failure, charset)};
        text = std::get<std::string>(std::move(decoded));
    }
    try {
        // The callback runs during parsing, so a body nested too deeply is abandoned at the limit
        // instead of being built in full first. Returning true keeps the value.
        const Json::parser_callback_t guard = [](int depth, Json::parse_event_t, Json&) {
            if (depth > MAX_DEPTH) throw TooDeep{};
            return true;
        };
        Json parsed = Json::parse(text, guard);
        if (!parsed.is_object()) return ParseFailure{"响应的顶层不是JSON对象"};
        return parsed;
    } catch (const TooDeep&) {
        return ParseFailure{"响应的JSON嵌套超过 " + std::to_string(MAX_DEPTH) + " 层"};
    } catch (const Json::exception& e) {
        return ParseFailure{std::string("响应不是有效的JSON：") + e.what()};
    }
}

// With the replace handler, bytes that are not UTF-8 become U+FFFD instead of making dump throw.
std::string render_response(const Json& response) {
    // JSON escapes the control characters below U+0020 inside strings; DEL and C1 it leaves.
    return shown_escaped(response.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// Text takes its own path so that it shows without the quotes JSON would put around it.
std::string cursor_text(const Json& pcursor) {
    return pcursor.is_string() ? shown_escaped(pcursor.get<std::string>()) : render_response(pcursor);
}
