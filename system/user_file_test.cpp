// Editing a file the user owns: the editor sees what stands, the new bytes replace it whole,
// an editor that leaves the file alone changes nothing, and editors of one file at once (two
// windows, two presses in flight) lose no edit and leave nothing behind.

#include "system/user_file.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

std::set<std::string> names_in(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// One line added at the end, as 关注 adds a creator.
UserFileEditor add_line(const std::string& line) {
    return [line](const std::optional<std::string>& current) { return current.value_or("") + line + "\n"; };
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(UserFile, TheEditorSeesWhatStandsAndItsBytesReplaceItWhole) {
    TempDir dir;
    const auto file = dir.path() / "follow.txt";
    std::vector<std::optional<std::string>> seen;
    auto edit = [&](std::string next) {
        return edit_user_file(
            file,
            [&](const std::optional<std::string>& current) {
                seen.push_back(current);
                return std::optional<std::string>(next);
            },
            NewFileMode::Shared);
    };
    EXPECT_EQ(edit("first\r\n"), std::nullopt);
    EXPECT_EQ(edit("x"), std::nullopt);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::nullopt);  // no file yet
    EXPECT_EQ(seen[1], std::optional<std::string>("first\r\n"));
    EXPECT_EQ(dir.read(file), "x");
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"follow.txt"});
}

TEST(UserFile, AnEditorThatLeavesTheFileAloneChangesNothing) {
    for (bool exists : {true, false}) {
        TempDir dir;
        const auto file = dir.path() / "follow.txt";
        if (exists) dir.write("follow.txt", "# 留着\n3xa\n");
        const auto error = edit_user_file(
            file, [](const std::optional<std::string>&) { return std::optional<std::string>(); }, NewFileMode::Shared);
        EXPECT_EQ(error, std::nullopt);
        EXPECT_EQ(std::filesystem::exists(file), exists);
        if (exists) {
            EXPECT_EQ(dir.read(file), "# 留着\n3xa\n");
        }
        EXPECT_EQ(names_in(dir.path()).size(), exists ? 1u : 0u);
    }
}

TEST(UserFile, AFolderThatIsNotThereIsAnErrorAndMakesNothing) {
    TempDir dir;
    const auto error = edit_user_file(dir.path() / "missing" / "follow.txt", add_line("a"), NewFileMode::Shared);
    ASSERT_TRUE(error.has_value());
    EXPECT_FALSE(error->empty());
    EXPECT_TRUE(names_in(dir.path()).empty());
}

TEST(UserFile, SomethingOtherThanAFileAtTheNameIsLeftAlone) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "follow.txt");
    EXPECT_TRUE(edit_user_file(dir.path() / "follow.txt", add_line("a"), NewFileMode::Shared).has_value());
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "follow.txt"));
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"follow.txt"});
}

// Two writers, each adding its own lines one edit at a time, starting from no file: every
// line of both is there at the end, once.
TEST(UserFile, TwoThreadsEditingAtOnceLoseNoEdit) {
    TempDir dir;
    const auto file = dir.path() / "follow.txt";
    constexpr int ROUNDS = 300;
    std::vector<std::string> errors[2];
    {
        std::vector<std::jthread> writers;
        for (int w = 0; w < 2; ++w)
            writers.emplace_back([&, w] {
                for (int i = 0; i < ROUNDS; ++i)
                    if (auto error = edit_user_file(file, add_line("w" + std::to_string(w) + "-" + std::to_string(i)),
                                                    NewFileMode::Shared))
                        errors[w].push_back(*error);
            });
    }
    EXPECT_TRUE(errors[0].empty()) << errors[0].front();
    EXPECT_TRUE(errors[1].empty()) << errors[1].front();
    const auto lines = lines_of(dir.read(file));
    EXPECT_EQ(lines.size(), 2u * ROUNDS);
    const std::set<std::string> distinct(lines.begin(), lines.end());
    for (int w = 0; w < 2; ++w)
        for (int i = 0; i < ROUNDS; ++i)
            EXPECT_TRUE(distinct.contains("w" + std::to_string(w) + "-" + std::to_string(i))) << w << "-" << i;
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"follow.txt"});
}

}  // namespace
