#include "util/charset.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <type_traits>

namespace {

using Kind = CharsetFailure::Kind;

struct CloseConverter {
    void operator()(iconv_t cd) const { iconv_close(cd); }
};
using Converter = std::unique_ptr<std::remove_pointer_t<iconv_t>, CloseConverter>;

// POSIX declares the converter's input as char**, some Windows builds of iconv as const char**.
template <typename In>
std::size_t convert(std::size_t (*iconv_fn)(iconv_t, In**, std::size_t*, char**, std::size_t*), iconv_t cd,
                    const char** in, std::size_t* in_left, char** out, std::size_t* out_left) {
    return iconv_fn(cd, const_cast<In**>(in), in_left, out, out_left);
}

// Registered names hold letters, digits and a few marks. Anything else, such as a "//IGNORE"
// suffix that would make the converter drop bytes silently, is no name.
bool is_charset_name(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("-_.:+()").find(c) != std::string_view::npos;
    });
}

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// What the converter is asked for, and how many bytes of a byte-order mark come first.
struct Source {
    std::string name;
    std::size_t skip = 0;
};

// UTF-16 and UTF-32 named without an order. Converters differ here (glibc takes the
// machine's order, libiconv big endian), so the order is settled before either sees the bytes.
Source with_byte_order(const std::string& family, std::size_t unit, std::string_view bytes) {
    if (bytes.size() < unit) return {family + "BE", 0};
    const std::string_view first = bytes.substr(0, unit);
    const auto zero = [](std::string_view s) { return std::all_of(s.begin(), s.end(), [](char c) { return c == 0; }); };
    const std::string big_mark = std::string(unit - 2, '\0') + "\xFE\xFF";
    const std::string little_mark = std::string("\xFF\xFE") + std::string(unit - 2, '\0');
    if (first == big_mark) return {family + "BE", unit};
    if (first == little_mark) return {family + "LE", unit};
    // An ASCII character has all its zero bytes at the front in big endian, at the back in
    // little endian.
    if (first.front() != 0 && zero(first.substr(1))) return {family + "LE", 0};
    return {family + "BE", 0};
}

Source source_of(const std::string& name, std::string_view bytes) {
    if (name == "UTF-16" || name == "UTF16" || name == "CSUTF16") return with_byte_order("UTF-16", 2, bytes);
    if (name == "UTF-32" || name == "UTF32" || name == "CSUTF32") return with_byte_order("UTF-32", 4, bytes);
    if (name == "LATIN-1") return {"ISO-8859-1", 0};
    return {name, 0};
}

}  // namespace

std::variant<std::string, CharsetFailure> decode_to_utf8(std::string_view bytes, std::string_view charset,
                                                         std::size_t max_size) {
    if (!is_charset_name(charset)) return CharsetFailure{Kind::UnknownName};
    const Source source = source_of(upper(charset), bytes);
    const iconv_t cd = iconv_open("UTF-8", source.name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return CharsetFailure{Kind::UnknownName};
    const Converter converter(cd);

    std::string out;
    const char* in = bytes.data() + source.skip;
    std::size_t in_left = bytes.size() - source.skip;
    char piece[64 * 1024];
    for (bool finished = false; !finished;) {
        char* to = piece;
        std::size_t room = sizeof piece;
        // Once the input is used up, one more call writes out what a stateful set still holds.
        const bool input_done = in_left == 0;
        const std::size_t done = input_done ? convert(iconv, cd, nullptr, nullptr, &to, &room)
                                            : convert(iconv, cd, &in, &in_left, &to, &room);
        const int error = errno;
        out.append(piece, static_cast<std::size_t>(to - piece));
        if (out.size() > max_size) return CharsetFailure{Kind::TooLong};
        if (done != static_cast<std::size_t>(-1)) {
            finished = input_done;
        } else if (error != E2BIG) {
            // EILSEQ: a byte that the set does not have; EINVAL: a character cut off at the end.
            return CharsetFailure{Kind::InvalidBytes, static_cast<std::size_t>(in - bytes.data())};
        }
    }
    if (out.rfind("\xEF\xBB\xBF", 0) == 0) out.erase(0, 3);
    return out;
}
