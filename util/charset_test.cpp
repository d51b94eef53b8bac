/*
 * Runs decode_to_utf8 over byte strings whose UTF-8 text or failure is known beforehand. Two
 * helpers unpack the variant it returns: one flattens a failure into text, so that a table row
 * compares against a single string, and the other insists on a failure and hands it over for its
 * kind and offset. The rows use EXPECT rather than ASSERT, so one broken row does not hide those
 * after it, and the streamed charset says which row broke.
 */
#include "util/charset.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;
using Kind = CharsetFailure::Kind;

// 1,048,576 bytes, well above the longest text decoded under this default: 100,000 characters of
// three bytes each.
constexpr std::size_t NO_LIMIT = 1 << 20;

// A failure comes back as text such as "failure 1 at 2" (InvalidBytes at offset 2), so a mismatch
// prints the reason instead of throwing from std::get.
std::string decoded(std::string_view bytes, std::string_view charset, std::size_t max_size = NO_LIMIT) {
    auto result = decode_to_utf8(bytes, charset, max_size);
    if (const auto* failure = std::get_if<CharsetFailure>(&result))
        return "failure " + std::to_string(static_cast<int>(failure->kind)) + " at " + std::to_string(failure->offset);
    return std::get<std::string>(result);
}

CharsetFailure failure_of(std::string_view bytes, std::string_view charset, std::size_t max_size = NO_LIMIT) {
    auto result = decode_to_utf8(bytes, charset, max_size);
    // This check matters even where the caller tests the kind: the CharsetFailure{} returned after
    // an unexpected success has kind 0, which is UnknownName, and would pass for a real one.
    EXPECT_TRUE(std::holds_alternative<CharsetFailure>(result)) << charset;
    return std::holds_alternative<CharsetFailure>(result) ? std::get<CharsetFailure>(result) : CharsetFailure{};
}

// "latin-1" is mapped to ISO-8859-1 before the converter is asked, while "LATIN1" reaches it as it
// stands. Byte 80 tells two similar sets apart: the euro sign in windows-1252, the control
// character U+0080 (C2 80) in ISO-8859-1.
TEST(DecodeToUtf8, ConvertsTheSetsThatServicesDeclareInAnyLetterCase) {
    const struct {
        const char* charset;
        std::string bytes;
        const char* utf8;
    } cases[] = {
        {"GBK", "\xC4\xE3\xBA\xC3", "你好"},
        {"gbk", "{\"a\":\"\xC4\xE3\"}", "{\"a\":\"你\"}"},
        {"GB18030", "\x95\x32\x82\x36", "\xF0\xA0\x80\x80"},  // U+20000, four bytes
        {"gb2312", "\xC4\xE3", "你"},
        {"Big5", "\xA7\x41", "你"},
        {"Shift_JIS", "\x82\xA0", "あ"},
        {"EUC-KR", "\xC7\xD1", "한"},
        {"ISO-2022-JP", "\x1B$B$\"\x1B(B", "あ"},  // stateful: escapes in and out of JIS X 0208
        {"windows-1252", "\x80", "€"},
        {"ISO-8859-15", "\xA4", "€"},
        {"ISO-8859-1", "\xE9\x80", "é\xC2\x80"},
        {"latin-1", "\xE9", "é"},
        {"LATIN1", "\xE9", "é"},
        {"KOI8-R", "\xC1", "а"},
        {"GBK", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(decoded(c.bytes, c.charset), c.utf8) << c.charset;
}

TEST(DecodeToUtf8, TakesTheByteOrderFromTheMarkOrTheFirstCharacter) {
    const struct {
        const char* charset;
        // The rows hold zero bytes, so they need the s suffix: a plain literal would end at the
        // first one.
        std::string bytes;
        const char* utf8;
    } cases[] = {
        {"UTF-16", "\xFF\xFE{\0\x60\x4F"s, "{你"},
        {"utf-16", "\xFE\xFF\0{\x4F\x60"s, "{你"},
        {"UTF-16", "{\0\x60\x4F"s, "{你"},           // ASCII first: its zero byte comes second
        {"UTF-16", "\0{\x4F\x60"s, "{你"},
        {"UTF-16", "\x4F\x60"s, "你"},               // no clue: big endian
        {"csUTF16", "\xFF\xFE{\0"s, "{"},
        {"UTF-16LE", "\xFF\xFE{\0"s, "{"},           // a mark in a set with an order is dropped too
        {"UTF-16BE", "\0{"s, "{"},
        {"UTF-32", "\xFF\xFE\0\0{\0\0\0"s, "{"},
        {"UTF-32", "\0\0\xFE\xFF\0\0\0{"s, "{"},
        {"utf-32", "{\0\0\0"s, "{"},
        {"UTF-32", "\0\0\0{"s, "{"},
        {"UTF-32LE", "\x60\x4F\0\0"s, "你"},
        {"GB18030", "\x84\x31\x95\x33{"s, "{"},      // GB18030's own byte-order mark
    };
    for (const auto& c : cases) EXPECT_EQ(decoded(c.bytes, c.charset), c.utf8) << c.charset << " " << c.bytes.size();
}

// 200,000 GBK bytes become 300,000 bytes, more than the decoder's 64 KiB piece, so it has to go
// round several times. 65,536 is not a multiple of three, so characters also have to carry over
// from one piece to the next.
TEST(DecodeToUtf8, LongTextGoesThroughWhole) {
    std::string gbk, utf8;
    for (int i = 0; i < 100000; ++i) gbk += "\xC4\xE3", utf8 += "你";
    EXPECT_EQ(decoded(gbk, "GBK"), utf8);
}

// "x-unknown" has only permitted characters and is refused by iconv_open; the others fail the name
// check before that, the last one for its 70 characters against a limit of 64.
TEST(DecodeToUtf8, NamesNoConverterKnowsAreUnknown) {
    // A suffix such as //IGNORE would have the converter drop bad bytes without a word.
    for (const char* name : {"x-unknown", "gbk//IGNORE", "GBK//TRANSLIT", "UTF-8//", "gbk,utf-8", "utf 8", "",
                             "A-name-longer-than-any-registered-one-ISO-8859-1-ISO-8859-1-ISO-8859-1"}) {
        EXPECT_EQ(failure_of("{}\x81", name).kind, Kind::UnknownName) << name;
    }
}

TEST(DecodeToUtf8, BytesOutsideTheSetFailWhereTheyStart) {
    const struct {
        const char* charset;
        std::string bytes;
        // Counted from the start of the input, with a skipped byte-order mark included: FF FE 7B
        // fails at 2, not at 0.
        std::size_t offset;
    } cases[] = {
        {"GBK", "ab\x81\x20", 2},
        {"GBK", "ab\xC4\xE3\x81", 4},  // cut off at the end
        {"EUC-KR", "a\xFF", 1},
        {"UTF-16BE", "\0{\xDC\0"s, 2},   // a lone low surrogate
        {"UTF-16", "\xFF\xFE{"s, 2},     // an odd byte after the mark
        {"UTF-32BE", "\0\x11\0\0"s, 0},  // past U+10FFFF
        {"US-ASCII", "ab\xE9", 2},
    };
    for (const auto& c : cases) {
        const CharsetFailure failure = failure_of(c.bytes, c.charset);
        EXPECT_EQ(failure.kind, Kind::InvalidBytes) << c.charset;
        EXPECT_EQ(failure.offset, c.offset) << c.charset;
    }
}

TEST(DecodeToUtf8, TheLimitHoldsForTheUtf8Text) {
    // Four GBK bytes become six UTF-8 bytes.
    EXPECT_EQ(decoded("\xC4\xE3\xBA\xC3", "GBK", 6), "你好");
    EXPECT_EQ(failure_of("\xC4\xE3\xBA\xC3", "GBK", 5).kind, Kind::TooLong);
    // Each 80 is a euro sign, three bytes in UTF-8. The two limits below lie on either side of the
    // exact size, with output that spans several pieces.
    const std::string many(300000, '\x80');  // 300,000 bytes of windows-1252 become 900,000
    EXPECT_EQ(failure_of(many, "windows-1252", 899999).kind, Kind::TooLong);
    EXPECT_EQ(std::get<std::string>(decode_to_utf8(many, "windows-1252", 900000)).size(), 900000u);
}

}  // namespace
