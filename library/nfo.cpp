/*
 * Builds the NFO by appending one element after another to a string, with the values taken from
 * the facts passing through xml_escaped. The premiered, year and runtime elements are left out
 * when their fact is missing; the others are written even when their text is empty.
 */
#include "library/nfo.h"

#include "feed/file_name.h"
#include "util/text.h"

namespace {

// XML 1.0 holds tab, line feed and carriage return of the control characters, and neither
// U+FFFE nor U+FFFF.
bool xml_can_hold(char32_t c) {
    if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
    return c != 0xFFFE && c != 0xFFFF;
}

// The first line that still has text after trimming, or an empty string. In "\r\n" each character
// ends a line, and the empty line between them is skipped like any blank one.
std::string first_line(std::string_view caption) {
    std::size_t start = 0;
    // start may equal the size, where substr gives an empty piece; one step further it would
    // throw, and the loop has ended by then.
    while (start <= caption.size()) {
        const std::size_t end = std::min(caption.find_first_of("\r\n", start), caption.size());
        std::string line = trim_white_space(caption.substr(start, end - start));
        if (!line.empty()) return line;
        start = end + 1;
    }
    return {};
}

void element(std::string& out, std::string_view name, std::string_view text) {
    out += "  <" + std::string(name) + ">" + xml_escaped(text) + "</" + std::string(name) + ">\n";
}

}  // namespace

std::string xml_escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Goes by code point, not by byte, so that U+FFFE and U+FFFF can be recognised and dropped.
    for (const char32_t c : utf8_to_u32(text)) {
        switch (c) {
            case U'&': out += "&amp;"; break;
            case U'<': out += "&lt;"; break;
            case U'>': out += "&gt;"; break;
            case U'"': out += "&quot;"; break;
            case U'\'': out += "&apos;"; break;
            case U'\r': out += "&#13;"; break;  // kept as it is, not read back as a line feed
            default:
                if (xml_can_hold(c)) out += u32_to_utf8(std::u32string(1, c));
        }
    }
    return out;
}

std::string nfo_text(const NfoFacts& facts) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<movie>\n";
    const std::string line = first_line(facts.caption);
    element(out, "title", line.empty() ? facts.title : line);
    element(out, "plot", facts.caption);
    if (facts.published_ms) {
        element(out, "premiered", publish_date_text(facts.published_ms));
        // Relies on the date text beginning with a four-digit year.
        element(out, "year", publish_date_text(facts.published_ms).substr(0, 4));
    }
    element(out, "dateadded", facts.date_added);
    element(out, "studio", facts.studio);
    // A duration of zero or less counts as unknown and gives no runtime.
    if (facts.duration_ms && *facts.duration_ms > 0) {
        // Whole minutes, rounded; a video shorter than half a minute still runs one.
        const std::int64_t minutes = std::max<std::int64_t>(1, (*facts.duration_ms + 30000) / 60000);
        element(out, "runtime", std::to_string(minutes));
    }
    // Written out here because element() has no way to add attributes.
    out += "  <uniqueid type=\"kuaishou\" default=\"true\">" + xml_escaped(facts.video_id) + "</uniqueid>\n";
    out += "</movie>\n";
    return out;
}
