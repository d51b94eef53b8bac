/*
 * Recognises pasted text as one of three cookie formats, sums it up in a Chinese sentence and
 * writes cookies out as cookies.txt text. recognise_pasted_cookies decides by the opening bracket
 * first, then tries the cookies.txt rules and last a plain Cookie header. pasted_cookies_summary
 * works on that result and picks the cookies for the feed address with cookies_for_feed, whose
 * pointers refer to the caller's vector.
 */
#include "cookies/cookie_paste.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "cookies/cookie_json.h"
#include "cookies/netscape_file.h"
#include "runlog/clock.h"
#include "util/text.h"

namespace {

// "name=value; name2=value2" on one line of printable ASCII, "Cookie:" before it or not.
std::optional<PastedCookies> header_of(std::string_view text) {
    if (text.size() >= 7 && ascii_lower(text.substr(0, 7)) == "cookie:") text = trim_ascii_blanks(text.substr(7));
    if (text.empty()) return std::nullopt;
    // This also turns away text of several lines, since a line break is below 0x20.
    for (unsigned char c : text)
        if (c < 0x20 || c > 0x7E) return std::nullopt;
    PastedCookies out;
    out.format = PasteFormat::Header;
    out.header = std::string(text);
    // For "a=1; b=2", of size 8, the semicolon is at 3 and start becomes 4; then semi is clamped
    // to 8 and start becomes 9, which ends the loop.
    for (size_t start = 0; start <= text.size();) {
        const size_t semi = std::min(text.find(';', start), text.size());
        const std::string_view pair = trim_ascii_blanks(text.substr(start, semi - start));
        // Has to come before the `continue`, or an empty piece such as the one after a final
        // semicolon would loop forever.
        start = semi + 1;
        if (pair.empty()) continue;
        const size_t eq = pair.find('=');
        const std::string_view name = eq == std::string_view::npos ? std::string_view() : trim_ascii_blanks(pair.substr(0, eq));
        // A piece without "=" has an empty name and fails here too. One bad piece rejects the
        // whole text, which keeps ordinary prose from passing as a header.
        if (name.empty() || name.find_first_of(" \t,") != std::string_view::npos) return std::nullopt;
        Cookie c;
        // A header names no domain, and with an empty one applies_to matches no real host. The
        // summary therefore handles this format before it filters by address.
        c.domain.clear();
        c.name = std::string(name);
        // Only the first "=" splits, so "a=b=c" gives the value "b=c".
        c.value = std::string(trim_ascii_blanks(pair.substr(eq + 1)));
        out.cookies.push_back(std::move(c));
    }
    if (out.cookies.empty()) return std::nullopt;
    return out;
}

std::string format_name(PasteFormat format) {
    switch (format) {
        case PasteFormat::Header: return "Cookie 请求头";
        case PasteFormat::Netscape: return "cookies.txt（Netscape 格式）";
        case PasteFormat::Json: return "浏览器扩展导出的 JSON";
        default: return "";
    }
}

}  // namespace

PastedCookies recognise_pasted_cookies(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    const std::string_view body = trim_ascii_blanks(text);
    PastedCookies out;
    if (body.empty()) return out;
    out.format = PasteFormat::Unknown;
    // An opening bracket settles it: text that then fails as JSON stays Unknown and is not tried
    // as another format.
    if (body.front() == '[' || body.front() == '{') {
        if (auto json = parse_json_cookies(body)) {
            out.format = PasteFormat::Json;
            out.cookies = std::move(json->cookies);
            out.unreadable = json->unreadable;
        }
        return out;
    }
    // Gets the untrimmed text, because blanks at the edge can matter: a last line with an empty
    // value ends in a tab.
    NetscapeFile file = parse_netscape_cookies(text);
    // The title line alone is enough, so a file without one readable cookie is still reported as
    // cookies.txt.
    if (!file.cookies.empty() || body.starts_with("# Netscape HTTP Cookie File") || body.starts_with("# HTTP Cookie File")) {
        out.format = PasteFormat::Netscape;
        out.cookies = std::move(file.cookies);
        out.unreadable = file.unreadable;
        return out;
    }
    if (auto header = header_of(body)) return std::move(*header);
    return out;
}

// Without a usable address every cookie is returned. Expired ones stay in, as the summary counts
// them.
std::vector<const Cookie*> cookies_for_feed(const std::vector<Cookie>& cookies, std::string_view url) {
    const auto target = request_target(url);
    std::vector<const Cookie*> out;
    for (const Cookie& c : cookies)
        if (!target || applies_to(c, *target)) out.push_back(&c);
    return out;
}

std::string cookie_date_text(std::int64_t unix_seconds, std::int64_t now) {
    using std::chrono::seconds;
    using std::chrono::system_clock;
    const std::string when = local_time_text(system_clock::time_point(seconds(unix_seconds)));  // YYYY-MM-DD HH:MM:SS
    const std::string today = local_time_text(system_clock::time_point(seconds(now)));
    // Going through a number drops the leading zero, "03" to "3".
    const auto number = [](std::string_view digits) { return std::to_string(std::stoi(std::string(digits))); };
    std::string text = number(when.substr(5, 2)) + " 月 " + number(when.substr(8, 2)) + " 日";
    // The year appears only when it differs from the present one in local time.
    if (when.substr(0, 4) != today.substr(0, 4)) text = number(when.substr(0, 4)) + " 年 " + text;
    return text;
}

std::string pasted_cookies_summary(const PastedCookies& pasted, std::string_view feed_url, std::int64_t now) {
    if (pasted.format == PasteFormat::Empty) return "请粘贴 Cookie 请求头、cookies.txt 的内容或浏览器扩展导出的 JSON";
    if (pasted.format == PasteFormat::Unknown) return "无法识别：不是 Cookie 请求头、cookies.txt 或浏览器扩展导出的 JSON";
    const std::string count = std::to_string(pasted.cookies.size());
    std::string text = "识别为 " + format_name(pasted.format) + "：" + count + " 个 Cookie";
    const auto target = request_target(feed_url);
    const std::string host = target ? target->host : "接口";
    if (pasted.format == PasteFormat::Header) return text + "，都会发送给 " + host + "，没有过期时间";
    const std::vector<const Cookie*> feed = cookies_for_feed(pasted.cookies, feed_url);
    text += "，其中 " + std::to_string(feed.size()) + " 个适用于 " + host;
    std::optional<std::int64_t> earliest;
    size_t expired = 0;
    for (const Cookie* c : feed) {
        if (c->expiry == 0) continue;
        // Session cookies are skipped above because their 0 would win this minimum. Expired
        // cookies do take part, so the earliest date may be past.
        earliest = std::min(earliest.value_or(c->expiry), c->expiry);
        if (is_expired(*c, now)) ++expired;
    }
    if (earliest) text += "，最早 " + cookie_date_text(*earliest, now) + "过期";
    else if (!feed.empty()) text += "，都是会话 Cookie";
    if (expired) text += "（" + std::to_string(expired) + " 个已过期）";
    // JSON is counted in elements, cookies.txt in lines, hence the two Chinese units.
    if (pasted.unreadable)
        text += "，" + std::to_string(pasted.unreadable) + (pasted.format == PasteFormat::Json ? " 项" : " 行") + "无法识别";
    return text;
}

// The leading dot that Cookie leaves out is put back for domain cookies, and the second field says
// TRUE for them: k.com with host_only false starts as ".k.com", TRUE. A session cookie keeps its
// expiry of 0.
std::string netscape_text(const std::vector<Cookie>& cookies) {
    std::string out = "# Netscape HTTP Cookie File\n";
    for (const Cookie& c : cookies)
        out += (c.host_only ? "" : ".") + c.domain + '\t' + (c.host_only ? "FALSE" : "TRUE") + '\t' + c.path + '\t' +
               (c.secure ? "TRUE" : "FALSE") + '\t' + std::to_string(c.expiry) + '\t' + c.name + '\t' + c.value + '\n';
    return out;
}
