// Content-Length from any response headers: a number only when every value agrees and is a
// plain run of digits; and every size the program can meet reads back exactly.
#include <charconv>
#include <cstring>
#include <string>

#include "fuzz/fuzz_check.h"
#include "http/http.h"

namespace {

// Lines "name:value"; a line without a colon is a Content-Length value.
http::ResponseHead head_from(std::string_view text) {
    http::ResponseHead head;
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) head.headers.push_back({"Content-Length", std::string(line)});
        else head.headers.push_back({std::string(line.substr(0, colon)), std::string(line.substr(colon + 1))});
    }
    return head;
}

std::optional<std::uint64_t> read(const http::ResponseHead& head) {
    auto r = http::content_length(head);
    if (std::holds_alternative<http::Failure>(r)) return std::nullopt;
    const auto n = std::get<std::optional<std::uint64_t>>(r);
    require(n.has_value(), "a present Content-Length reads as a number or a failure");
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = as_text(data, size);
    const http::ResponseHead head = head_from(text);
    const auto values = head.values("content-length");
    auto result = http::content_length(head);
    if (values.empty()) {
        require(std::holds_alternative<std::optional<std::uint64_t>>(result) &&
                    !std::get<std::optional<std::uint64_t>>(result).has_value(),
                "no Content-Length reads as absent");
    } else if (const auto* n = std::get_if<std::optional<std::uint64_t>>(&result)) {
        require(n->has_value(), "a present Content-Length reads as a number or a failure");
        for (const std::string& v : values)
            for (char c : v)
                require((c >= '0' && c <= '9') || c == ',' || c == ' ' || c == '\t',
                        "an accepted value holds digits, commas and blanks only");
    } else {
        require(!std::get<http::Failure>(result).text.empty(), "a refusal says why");
    }

    // Sizes written the usual way read back exactly; signs and disagreement are refused.
    std::uint64_t n = 0;
    std::memcpy(&n, data, std::min(size, sizeof n));
    n %= 10'000'000'000'000'000'000ULL;  // up to 19 digits, far past any real video
    const std::string s = std::to_string(n);
    auto single = [](std::initializer_list<std::string> vs) {
        http::ResponseHead h;
        for (const auto& v : vs) h.headers.push_back({"Content-Length", v});
        return h;
    };
    require(read(single({s})) == n, "a plain size reads back");
    require(read(single({" " + s + "\t"})) == n, "blanks around a size are allowed");
    require(read(single({s + ", " + s, s})) == n, "a repeated size reads back");
    require(!read(single({"+" + s})) && !read(single({"-" + s})), "a signed size is refused");
    require(!read(single({s, std::to_string(n + 1)})), "sizes that disagree are refused");
    return 0;
}
