/*
 * Reads single facts out of a response head, from its status or a few headers, without keeping
 * state between calls.
 */
#include "video/answer_head.h"

#include "util/text.h"

std::optional<std::string> page_type(const http::ResponseHead& head) {
    const auto values = head.values("Content-Type");
    if (values.empty()) return std::nullopt;
    // The last value counts: "Text/HTML; charset=utf-8" becomes "text/html", and a value without a
    // semicolon is kept whole.
    const std::string media = ascii_lower(trim_white_space(values.back().substr(0, values.back().find(';'))));
    if (media.rfind("text/", 0) == 0 || media == "application/json" || (media.size() > 5 && media.ends_with("+json")))
        return values.back();
    return std::nullopt;
}

bool is_encoded(const http::ResponseHead& head) {
    for (const std::string& v : head.values("Content-Encoding"))
        if (!v.empty() && !equal_ignoring_ascii_case(trim_white_space(v), "identity")) return true;
    return false;
}

std::optional<std::string> validator_of(const http::ResponseHead& head) {
    const auto etags = head.values("ETag");
    // Repeated, empty or weak ETags are passed over, and the date is tried under the same
    // single-value rule.
    if (etags.size() == 1 && !etags[0].empty() && etags[0].rfind("W/", 0) != 0) return etags[0];
    const auto dates = head.values("Last-Modified");
    if (dates.size() == 1 && !dates[0].empty()) return dates[0];
    return std::nullopt;
}

bool contradicts_validator(const http::ResponseHead& head, std::string_view sent) {
    // An opening quote or W/ tells an entity tag from a date and so picks the header to compare.
    const bool entity_tag = sent.starts_with('"') || sent.starts_with("W/");
    for (const std::string& v : head.values(entity_tag ? "ETag" : "Last-Modified"))
        if (trim_white_space(v) != sent) return true;
    return false;
}

std::optional<std::uint64_t> unsatisfiable_length(const http::ResponseHead& head) {
    if (head.status != 416) return std::nullopt;
    const auto range = http::content_range(head);
    if (!range || range->range) return std::nullopt;
    return range->complete_length;
}
