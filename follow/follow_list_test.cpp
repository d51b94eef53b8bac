/*
 * Tests the list from the text level up to the file level. The FollowList tests call the parser
 * and the two text edits on strings, and the FollowText test checks decoding and encoding on raw
 * bytes. The FollowedFile tests follow and unfollow creators in a real file inside a temporary
 * folder, then read it back through read_follow_file, read_followed_rows or the raw bytes. Several
 * of them compare whole files, because an edit must leave the user's other lines and the encoding
 * as they were.
 */
#include "follow/follow_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "follow/followed.h"
#include "follow/follow_file.h"
#include "runlog/runlog.h"
#include "tests/support/temp_dir.h"

namespace {

// One row of the parsing table: the text, the creators it must give in order, and how many
// warnings come with them. Only the count is checked here; the wording has tests of its own.
struct ParseCase {
    const char* name;
    std::string text;
    std::vector<Creator> creators;
    std::size_t warnings;
};

TEST(FollowList, ParsesIdsNamesCommentsAndRepeats) {
    const std::vector<ParseCase> cases = {
        {"empty", "", {}, 0},
        {"plain", "3xa\n3xb\n", {{"3xa", ""}, {"3xb", ""}}, 0},
        {"no final line end", "3xa\n3xb", {{"3xa", ""}, {"3xb", ""}}, 0},
        {"names keep inner spaces", "3xa  小明 的 频道  \n", {{"3xa", "小明 的 频道"}}, 0},
        {"comments and blanks", "# 我关注的\n\n   \n3xa # 美食\n  # 3xb\n", {{"3xa", ""}}, 0},
        {"hash inside a word is text", "3xa a#b\n", {{"3xa", "a#b"}}, 0},
        {"bom and crlf", "\xEF\xBB\xBF" "3xa 甲\r\n3xb\r\n", {{"3xa", "甲"}, {"3xb", ""}}, 0},
        {"full-width space separates", "3xa\u3000乙\n", {{"3xa", "乙"}}, 0},
        {"repeated id kept once", "3xa 甲\n3xb\n3xa 丙\n3xa\n", {{"3xa", "甲"}, {"3xb", ""}}, 2},
        {"tab separates", "3xa\t丁\n", {{"3xa", "丁"}}, 0},
        {"ids that would name another folder skipped",
         "../../ESCAPED\n..\n.\n..\\x\na/b\n3x\x01y\n3x\x7fy\n3xa\n", {{"3xa", ""}}, 7},
        {"dots inside an id are text", "3x..a\n...\n", {{"3x..a", ""}, {"...", ""}}, 0},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        const FollowList list = parse_follow_list(c.text);
        // ASSERT, not EXPECT: the loop below indexes both lists and would run past the shorter one
        // if the sizes differed.
        ASSERT_EQ(list.creators.size(), c.creators.size());
        for (std::size_t k = 0; k < c.creators.size(); ++k) {
            EXPECT_EQ(list.creators[k].id, c.creators[k].id);
            EXPECT_EQ(list.creators[k].name, c.creators[k].name);
        }
        EXPECT_EQ(list.warnings.size(), c.warnings);
    }
}

TEST(FollowList, RepeatWarningNamesTheLineAndId) {
    const FollowList list = parse_follow_list("# x\n3xa\n\n3xa 又一次\n");
    ASSERT_EQ(list.warnings.size(), 1u);
    EXPECT_EQ(list.warnings[0], "[WARN] 关注列表第 4 行的用户ID重复，已忽略：3xa");
}

TEST(FollowList, AnIdThatCannotNameAFolderIsSkippedWithItsLine) {
    const FollowList list = parse_follow_list("# x\n../../ESCAPED 甲\n3xa\n3x\x1b]0;t\x07\n");
    ASSERT_EQ(list.creators.size(), 1u);
    ASSERT_EQ(list.warnings.size(), 2u);
    EXPECT_EQ(list.warnings[0], "[WARN] 关注列表第 2 行的用户ID无效（不能含 / 或 \\），已忽略：../../ESCAPED");
    // The control characters must come out as visible text such as \x1b, so that a warning cannot
    // pass a terminal sequence on from the list.
    EXPECT_EQ(list.warnings[1], "[WARN] 关注列表第 4 行的用户ID无效（不能含控制字符），已忽略：3x\\x1b]0;t\\x07");
}

TEST(FollowList, EditsKeepEveryOtherLineByteForByte) {
    // Holds what an edit could lose: a byte-order mark, CRLF ends, comments, a blank line and a
    // last line without an end.
    const std::string crlf = "\xEF\xBB\xBF# 头\r\n3xa 甲 # 注释\r\n\r\n# 中间\r\n3xb\r\n# 尾";
    // A line is added at the end, in the file's own line ends, after a last line without one.
    EXPECT_EQ(add_to_follow_list(crlf, {"3xc", "丙"}), crlf + "\r\n3xc 丙\r\n");
    EXPECT_EQ(add_to_follow_list(crlf, {"3xb", "别名"}), crlf);  // listed already
    // Only the id is compared, since an empty text has no line end to copy and the platform's own
    // is used.
    EXPECT_EQ(add_to_follow_list("", {"3xa", ""}).substr(0, 3), "3xa");
    EXPECT_EQ(add_to_follow_list("3xa\n", {"3xb", ""}), "3xa\n3xb\n");

    // The comment behind 3xa goes with its line; the blank line after it stays.
    EXPECT_EQ(remove_from_follow_list(crlf, "3xa"), "\xEF\xBB\xBF# 头\r\n\r\n# 中间\r\n3xb\r\n# 尾");
    EXPECT_EQ(remove_from_follow_list(crlf, "3xz"), crlf);
    // Every line of a repeated id goes; a commented-out id stays as the comment it is.
    EXPECT_EQ(remove_from_follow_list("3xa\n# 3xa\n3xb\n3xa 再\n", "3xa"), "# 3xa\n3xb\n");
}

TEST(FollowedFile, FollowAndUnfollowWriteTheFileKeepingComments) {
    TempDir dir;
    const auto file = dir.path() / "follow.txt";
    // The spaces around the id and the name are expected to be trimmed, as the message below
    // shows.
    FollowEdit edit = follow_creator(file, {" 3xa ", " 甲 "});  // no file yet: made
    EXPECT_TRUE(edit.changed) << edit.message;
    EXPECT_EQ(edit.message, "[OK] 已关注：甲（3xa）");
    {
        // Binary mode keeps "\n" a single byte on Windows too, so the file now mixes line ends
        // where the platform's own is CRLF.
        std::ofstream out(file, std::ios::binary | std::ios::app);
        out << "# 留着\n";
    }
    // Refused in turn: an id already listed, one that white space would split into id and name,
    // one that would read as a comment, and one that is blank.
    EXPECT_FALSE(follow_creator(file, {"3xa", ""}).changed);
    EXPECT_FALSE(follow_creator(file, {"3x a", ""}).changed);
    EXPECT_FALSE(follow_creator(file, {"#3xa", ""}).changed);
    EXPECT_FALSE(follow_creator(file, {"  ", ""}).changed);
    // A name that would end in a comment is left out rather than cut.
    EXPECT_TRUE(follow_creator(file, {"3xb", "乙 #x"}).changed);
    EXPECT_TRUE(unfollow_creator(file, "3xa").changed);
    // The first call removed the line, so the second finds nothing to change.
    EXPECT_FALSE(unfollow_creator(file, "3xa").changed);
    // The new line takes the line end of the file's first line, which the program wrote with
    // the platform's own.
    EXPECT_EQ(std::get<FollowText>(follow_file_text(file)).text, "# 留着\n3xb" + to_platform_line_ends("\n"));

    const FollowedRows rows = read_followed_rows(file);
    ASSERT_EQ(rows.rows.size(), 1u);
    EXPECT_EQ(rows.rows[0].creator.id, "3xb");
    EXPECT_EQ(rows.rows[0].last_sync, "");
}

TEST(FollowedFile, AnIdThatCannotNameAFolderIsNotFollowed) {
    TempDir dir;
    const auto file = dir.path() / "follow.txt";
    dir.write("follow.txt", "3xa\n");
    // The explicit length 4 keeps the NUL inside the last id; built from the literal alone, the
    // string would stop at "3x", which is a different id.
    for (const std::string& id : std::vector<std::string>{"../x", "..\\..\\x", "..", ".", std::string("3x\0y", 4)}) {
        const FollowEdit edit = follow_creator(file, {id, ""});
        EXPECT_FALSE(edit.changed) << id;
        EXPECT_TRUE(edit.message.starts_with("[ERR] 用户ID无效（")) << edit.message;
        // The refused id may be quoted in the message, but not with its raw NUL.
        EXPECT_EQ(edit.message.find('\0'), std::string::npos);
    }
    EXPECT_EQ(dir.read(file), "3xa\n");
}

// A list saved by Notepad as "Unicode" is read as the text it is, and an edit writes it back
// in its own encoding, mark and line ends; any other text that is not UTF-8 is refused whole.
TEST(FollowedFile, AUtf16ListIsReadAndKeptInItsEncoding) {
    // Each encoding gets a folder of its own, so the second round does not start from the first
    // one's file.
    for (const FollowEncoding encoding : {FollowEncoding::Utf16LE, FollowEncoding::Utf16BE}) {
        TempDir dir;
        const auto file = dir.path() / "follow.txt";
        // The emoji lies above U+FFFF, so it takes a surrogate pair in UTF-16 and both edits must
        // carry it through.
        const std::string text = "# 关注 😀\r\n3xa 甲\r\n";
        dir.write("follow.txt", encode_follow_text(text, encoding));
        const auto read = read_follow_file(file);
        ASSERT_TRUE(std::holds_alternative<FollowList>(read));
        ASSERT_EQ(std::get<FollowList>(read).creators.size(), 1u);
        EXPECT_EQ(std::get<FollowList>(read).creators[0].name, "甲");
        EXPECT_TRUE(follow_creator(file, {"3xb", "乙"}).changed);
        // Comparing bytes checks the mark and the byte order as well as the text. The new line
        // ends in CRLF, taken from the first line.
        EXPECT_EQ(dir.read(file), encode_follow_text(text + "3xb 乙\r\n", encoding));
        EXPECT_TRUE(unfollow_creator(file, "3xa").changed);
        EXPECT_EQ(dir.read(file), encode_follow_text("# 关注 😀\r\n3xb 乙\r\n", encoding));
        ASSERT_EQ(read_followed_rows(file).rows.size(), 1u);
    }
    TempDir dir;
    const auto file = dir.path() / "follow.txt";
    // 0xBC can only continue a UTF-8 sequence, not start one, so these bytes are not valid UTF-8.
    const std::string gbk = "3xa \xBC\xD7\n";  // 甲 in GBK
    dir.write("follow.txt", gbk);
    const auto read = read_follow_file(file);
    ASSERT_TRUE(std::holds_alternative<FollowFileError>(read));
    EXPECT_EQ(std::get<FollowFileError>(read).message,
              "[ERR] 关注列表加载失败：无法读取 " + file.string() + "（" + std::string(NOT_UTF8_TEXT) + "）");
    const FollowEdit edit = follow_creator(file, {"3xb", ""});
    EXPECT_FALSE(edit.changed);
    EXPECT_NE(edit.message.find(NOT_UTF8_TEXT), std::string::npos) << edit.message;
    // The refusal must come before any write: the user's bytes are still there to be saved again
    // in another encoding.
    EXPECT_EQ(dir.read(file), gbk);
    EXPECT_TRUE(read_followed_rows(file).error.has_value());
}

TEST(FollowText, DecodesUtf8AndMarkedUtf16Only) {
    struct Case {
        const char* name;
        std::string bytes;
        // nullopt marks bytes that must be refused; the encoding of such a row is not looked at.
        std::optional<std::string> text;
        FollowEncoding encoding;
    };
    // Lengths are given because the bytes contain NULs. Some literals are split so that an escape
    // does not swallow the next digit: "\0" followed by "3" in one literal would be the single
    // character \03. UTF-16 without a mark passes as UTF-8, since a NUL byte is valid there, and
    // its text keeps the NULs.
    const std::vector<Case> cases = {
        {"utf-8", "3xa 甲\n", "3xa 甲\n", FollowEncoding::Utf8},
        {"utf-8 keeps its mark", "\xEF\xBB\xBF" "3xa", "\xEF\xBB\xBF" "3xa", FollowEncoding::Utf8},
        {"utf-16le", std::string("\xFF\xFE" "3\0x\0\x32\x75\n\0", 10), "3x甲\n", FollowEncoding::Utf16LE},
        {"utf-16be", std::string("\xFE\xFF\0" "3\0x\x75\x32\0\n", 10), "3x甲\n", FollowEncoding::Utf16BE},
        {"utf-16 surrogate pair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "😀", FollowEncoding::Utf16LE},
        {"gbk", "\xBC\xD7", std::nullopt, FollowEncoding::Utf8},
        {"utf-16 odd length", std::string("\xFF\xFE" "3\0x", 5), std::nullopt, FollowEncoding::Utf8},
        {"utf-16 lone surrogate", std::string("\xFF\xFE\x3D\xD8" "3\0", 6), std::nullopt, FollowEncoding::Utf8},
        {"utf-16 without a mark", std::string("3\0x\0", 4), std::string("3\0x\0", 4), FollowEncoding::Utf8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = decode_follow_text(c.bytes);
        ASSERT_EQ(decoded.has_value(), c.text.has_value());
        if (!decoded) continue;
        EXPECT_EQ(decoded->text, *c.text);
        EXPECT_EQ(decoded->encoding, c.encoding);
        // Encoding what was decoded must give the very same bytes, mark included; edits of a file
        // depend on this.
        EXPECT_EQ(encode_follow_text(decoded->text, decoded->encoding), c.bytes);
    }
}

// Two windows (or two presses in flight) following at once: every creator ends up listed.
TEST(FollowedFile, TwoWritersAtOnceLoseNoCreator) {
    TempDir dir;
    const auto file = dir.path() / "follow.txt";
    // Enough rounds for the two threads' edits to overlap; each edit reads the whole file and
    // writes it again.
    constexpr int EACH = 100;
    {
        // A jthread joins when it is destroyed, so closing this block makes sure both writers are
        // done before the list is read.
        std::vector<std::jthread> writers;
        for (int w = 0; w < 2; ++w)
            writers.emplace_back([&, w] {
                // w is captured by value, because the loop variable changes and ends while the
                // threads run. It is also part of the id, so the two writers never add the same
                // one.
                for (int i = 0; i < EACH; ++i) (void)follow_creator(file, {"3x" + std::to_string(w) + "_" + std::to_string(i), ""});
            });
    }
    const auto read = read_follow_file(file);
    ASSERT_TRUE(std::holds_alternative<FollowList>(read));
    // 2 × 100 ids. If one writer saved over a text the other had just extended, fewer would be
    // left.
    EXPECT_EQ(std::get<FollowList>(read).creators.size(), 2u * EACH);
}

#ifndef _WIN32
// A list kept in a dotfiles folder and linked: the real list changes, the link stays.
TEST(FollowedFile, ThroughALinkTheRealListChanges) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "dotfiles");
    dir.write("dotfiles/follow.txt", "3xa\n");
    std::filesystem::create_symlink(dir.path() / "dotfiles" / "follow.txt", dir.path() / "follow.txt");
    EXPECT_TRUE(follow_creator(dir.path() / "follow.txt", {"3xb", ""}).changed);
    // Replacing the file at the link's own path would leave a regular file here and the real list
    // unchanged.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "follow.txt"));
    EXPECT_EQ(dir.read(dir.path() / "dotfiles" / "follow.txt"), "3xa\n3xb\n");
}
#endif

TEST(FollowedFile, AMissingListNamesThePath) {
    TempDir dir;
    const auto file = dir.path() / "follow.txt";
    const auto read = read_follow_file(file);
    ASSERT_TRUE(std::holds_alternative<FollowFileError>(read));
    // The path tells the user where the list was looked for, so it must be in the message.
    EXPECT_NE(std::get<FollowFileError>(read).message.find(file.string()), std::string::npos);
    EXPECT_TRUE(read_followed_rows(file).rows.empty());
}

}  // namespace
