/*
 * Tests how sidecar files are written, how file times are kept and how NFO text is built. The
 * tests that touch the disk each work in a TempDir of their own and compare what is left there
 * afterwards. replace_file and set_file_time return an error text, so a false result means
 * success.
 */
#include <gtest/gtest.h>

#include "library/file_time.h"
#include "library/nfo.h"
#include "library/replace_file.h"
#include "tests/support/temp_dir.h"

namespace {

// Sorted because directory_iterator promises no order. Listing the whole folder makes a leftover
// temporary file show up as an extra name.
std::vector<std::string> names_in(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ReplaceFile, WritesANewFileAndReplacesAnOldOneLeavingNothingElse) {
    TempDir dir;
    const auto file = dir.path() / "a.info.json";
    ASSERT_FALSE(replace_file(file, "first"));
    EXPECT_EQ(dir.read(file), "first");
    ASSERT_FALSE(replace_file(file, "second, longer"));
    EXPECT_EQ(dir.read(file), "second, longer");
    // Empty content is still a write: the old text must go and the file must stay.
    ASSERT_FALSE(replace_file(file, ""));
    EXPECT_EQ(dir.read(file), "");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"a.info.json"});
}

TEST(ReplaceFile, FailsInAFolderThatIsNotThereAndLeavesNoTemporaryFile) {
    TempDir dir;
    // The temporary file would go into the same missing folder, so opening it already fails.
    EXPECT_TRUE(replace_file(dir.path() / "gone" / "a.nfo", "x"));
    EXPECT_TRUE(names_in(dir.path()).empty());
}

#ifndef _WIN32
TEST(ReplaceFile, NeverWritesThroughALink) {
    TempDir dir;
    dir.write("target", "kept");
    std::filesystem::create_symlink(dir.path() / "target", dir.path() / "a.nfo");
    const auto failure = replace_file(dir.path() / "a.nfo", "x");
    ASSERT_TRUE(failure);
    // Two ways of going wrong are told apart: writing through the link would change the target,
    // and renaming over it would turn the link into a plain file.
    EXPECT_EQ(dir.read(dir.path() / "target"), "kept");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "a.nfo"));
}

TEST(FileTime, NeitherReadNorSetThroughALink) {
    TempDir dir;
    dir.write("target", "x");
    // Gives the target a known time first, so that a change made through the link would show in
    // the last check.
    ASSERT_FALSE(set_file_time(dir.path() / "target", 1000000000));
    std::filesystem::create_symlink(dir.path() / "target", dir.path() / "link");
    EXPECT_FALSE(file_time_seconds(dir.path() / "link"));
    EXPECT_TRUE(set_file_time(dir.path() / "link", 1700000000));
    EXPECT_EQ(file_time_seconds(dir.path() / "target"), 1000000000);
}
#endif

TEST(FileTime, SetsAndReadsWholeSeconds) {
    TempDir dir;
    dir.write("v.mp4", "x");
    const auto file = dir.path() / "v.mp4";
    // The epoch itself, an ordinary time, and one past 2147483647, which a signed 32-bit count
    // could not hold.
    for (const std::int64_t seconds : {std::int64_t{0}, std::int64_t{1709642096}, std::int64_t{4102444800}}) {
        ASSERT_FALSE(set_file_time(file, seconds)) << seconds;
        EXPECT_EQ(file_time_seconds(file), seconds);
    }
    EXPECT_FALSE(file_time_seconds(dir.path() / "missing.mp4"));
    EXPECT_TRUE(set_file_time(dir.path() / "missing.mp4", 0));
}

TEST(XmlEscaped, EscapesMarkupAndLeavesOutWhatXmlCannotHold) {
    EXPECT_EQ(xml_escaped("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&apos;");
    EXPECT_EQ(xml_escaped("行1\n行2\t😀"), "行1\n行2\t😀");
    // The length 9 takes in the literal's closing NUL, which must be dropped too. The literal is
    // split because "b" would otherwise be read as another hex digit of \x1F.
    EXPECT_EQ(xml_escaped(std::string("a\x01\x08\x0B\x0C\x1F" "b\r", 9)), "ab&#13;");
    EXPECT_EQ(xml_escaped("\xEF\xBF\xBE\xEF\xBF\xBF"), "");  // U+FFFE, U+FFFF
    EXPECT_EQ(xml_escaped("]]>"), "]]&gt;");
}

TEST(NfoText, RuntimeInWholeMinutesAndOptionalDates) {
    NfoFacts facts;
    // The title must skip the empty first line and lose the spaces around the second.
    facts.caption = "\n  第一行  \n第二行";
    facts.title = "cleaned";
    facts.date_added = "2024-03-06 10:00:00";
    facts.studio = "3x9k";
    facts.video_id = "v1";
    std::string text = nfo_text(facts);
    EXPECT_NE(text.find("<title>第一行</title>"), std::string::npos) << text;
    EXPECT_EQ(text.find("<premiered>"), std::string::npos) << text;
    EXPECT_EQ(text.find("<runtime>"), std::string::npos) << text;
    // Either side of the rounding step: 89999 + 30000 is 119999, which divides to 1, and 90000 +
    // 30000 is 120000, which gives 2. For 1 and 29999 the division gives 0, raised to 1.
    for (const auto& [ms, minutes] : std::vector<std::pair<std::int64_t, std::string>>{
             {1, "1"}, {29999, "1"}, {89999, "1"}, {90000, "2"}, {3600000, "60"}}) {
        facts.duration_ms = ms;
        text = nfo_text(facts);
        EXPECT_NE(text.find("<runtime>" + minutes + "</runtime>"), std::string::npos) << ms << text;
    }
    facts.caption = " \n ";
    EXPECT_NE(nfo_text(facts).find("<title>cleaned</title>"), std::string::npos);
}

}  // namespace
