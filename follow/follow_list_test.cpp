#include "follow/follow_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "follow/followed.h"
#include "follow/follow_file.h"
#include "runlog/runlog.h"
#include "tests/support/temp_dir.h"

namespace {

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
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        const FollowList list = parse_follow_list(c.text);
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

TEST(FollowList, EditsKeepEveryOtherLineByteForByte) {
    const std::string crlf = "\xEF\xBB\xBF# 头\r\n3xa 甲 # 注释\r\n\r\n# 中间\r\n3xb\r\n# 尾";
    // A line is added at the end, in the file's own line ends, after a last line without one.
    EXPECT_EQ(add_to_follow_list(crlf, {"3xc", "丙"}), crlf + "\r\n3xc 丙\r\n");
    EXPECT_EQ(add_to_follow_list(crlf, {"3xb", "别名"}), crlf);  // listed already
    EXPECT_EQ(add_to_follow_list("", {"3xa", ""}).substr(0, 3), "3xa");
    EXPECT_EQ(add_to_follow_list("3xa\n", {"3xb", ""}), "3xa\n3xb\n");

    EXPECT_EQ(remove_from_follow_list(crlf, "3xa"), "\xEF\xBB\xBF# 头\r\n\r\n# 中间\r\n3xb\r\n# 尾");
    EXPECT_EQ(remove_from_follow_list(crlf, "3xz"), crlf);
    // Every line of a repeated id goes; a commented-out id stays as the comment it is.
    EXPECT_EQ(remove_from_follow_list("3xa\n# 3xa\n3xb\n3xa 再\n", "3xa"), "# 3xa\n3xb\n");
}

TEST(FollowedFile, FollowAndUnfollowWriteTheFileKeepingComments) {
    TempDir dir;
    const auto file = dir.path() / "follow.txt";
    FollowEdit edit = follow_creator(file, {" 3xa ", " 甲 "});  // no file yet: made
    EXPECT_TRUE(edit.changed) << edit.message;
    EXPECT_EQ(edit.message, "[OK] 已关注：甲（3xa）");
    {
        std::ofstream out(file, std::ios::binary | std::ios::app);
        out << "# 留着\n";
    }
    EXPECT_FALSE(follow_creator(file, {"3xa", ""}).changed);
    EXPECT_FALSE(follow_creator(file, {"3x a", ""}).changed);
    EXPECT_FALSE(follow_creator(file, {"#3xa", ""}).changed);
    EXPECT_FALSE(follow_creator(file, {"  ", ""}).changed);
    // A name that would end in a comment is left out rather than cut.
    EXPECT_TRUE(follow_creator(file, {"3xb", "乙 #x"}).changed);
    EXPECT_TRUE(unfollow_creator(file, "3xa").changed);
    EXPECT_FALSE(unfollow_creator(file, "3xa").changed);
    // The new line takes the line end of the file's first line, which the program wrote with
    // the platform's own.
    EXPECT_EQ(*follow_file_text(file), "# 留着\n3xb" + to_platform_line_ends("\n"));

    const FollowedRows rows = read_followed_rows(file);
    ASSERT_EQ(rows.rows.size(), 1u);
    EXPECT_EQ(rows.rows[0].creator.id, "3xb");
    EXPECT_EQ(rows.rows[0].last_sync, "");
}

TEST(FollowedFile, AMissingListNamesThePath) {
    TempDir dir;
    const auto file = dir.path() / "follow.txt";
    const auto read = read_follow_file(file);
    ASSERT_TRUE(std::holds_alternative<FollowFileError>(read));
    EXPECT_NE(std::get<FollowFileError>(read).message.find(file.string()), std::string::npos);
    EXPECT_TRUE(read_followed_rows(file).rows.empty());
}

}  // namespace
