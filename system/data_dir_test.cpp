/*
 * Tests the choice of data folder, the real write probe and the process-wide setting with its log
 * line. The choice is mostly tried with an injected answer about writability, on folders below a
 * temporary root. The tests of the setting change global state, so their fixture points the
 * program directory and the log at temporary folders first and resets the directories afterwards.
 */
#include "system/data_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/program_dir.h"
#include "runlog/runlog.h"
#include "tests/support/line_ends.h"
#include "tests/support/temp_dir.h"
#include "util/files.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> entries_of(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path());
    return out;
}

// The choice with the writability answer injected: tests run as root here, where no folder
// refuses a new file because of its permission bits.
class ChooseDataDir : public testing::Test {
protected:
    TempDir root;
    // Members are initialised in order of declaration, so `root` has to stay above the two paths
    // built from it.
    fs::path program = root.path() / "prog";
    fs::path user = root.path() / "config" / "kuaishou-dl";
    void SetUp() override { fs::create_directories(program); }
    static bool always(const fs::path&) { return true; }
    // Refuses the program folder alone, so a choice that still lands there comes from the fallback
    // and not from this answer.
    bool all_but_program(const fs::path& p) const { return p != program; }
};

TEST_F(ChooseDataDir, WritableProgramDirStaysAndNoUserFolderIsMade) {
    const DataDir choice = choose_data_dir(program, user, always);
    EXPECT_EQ(choice.dir, program);
    EXPECT_FALSE(choice.per_user);
    // Checks the parent rather than `user`, which also catches a run that made only part of the
    // path.
    EXPECT_FALSE(fs::exists(root.path() / "config"));
}

TEST_F(ChooseDataDir, UnwritableProgramDirMovesToTheUserFolderAndMakesIt) {
    const DataDir choice = choose_data_dir(program, user, [this](const fs::path& p) { return all_but_program(p); });
    EXPECT_EQ(choice.dir, user);
    EXPECT_TRUE(choice.per_user);
    EXPECT_TRUE(fs::is_directory(user));
}

TEST_F(ChooseDataDir, ExistingUserFolderIsUsedAsItIs) {
    fs::create_directories(user);
    // The file's content is the witness that an existing folder is neither emptied nor made anew.
    root.write("config/kuaishou-dl/config.yaml", "a: b\n");
    const DataDir choice = choose_data_dir(program, user, [this](const fs::path& p) { return all_but_program(p); });
    EXPECT_EQ(choice.dir, user);
    EXPECT_TRUE(choice.per_user);
    EXPECT_EQ(root.read(user / "config.yaml"), "a: b\n");
}

TEST_F(ChooseDataDir, WithoutAUsableUserFolderTheProgramDirStays) {
    root.write("plain-file", "x");
    const std::optional<fs::path> cases[] = {
        std::nullopt,                                   // the platform names no per-user folder
        root.path() / "plain-file" / "kuaishou-dl",     // and this one cannot be made
    };
    for (const auto& user_dir : cases) {
        const DataDir choice =
            choose_data_dir(program, user_dir, [this](const fs::path& p) { return all_but_program(p); });
        EXPECT_EQ(choice.dir, program);
        EXPECT_FALSE(choice.per_user);
    }
}

TEST_F(ChooseDataDir, RealProbeOfAFolderNoOneCanWrite) {
    // A "folder" below a plain file refuses new files whoever asks, root included.
    root.write("plain-file", "x");
    const fs::path unwritable = root.path() / "plain-file" / "bin";
    const DataDir choice = choose_data_dir(unwritable, user, dir_is_writable);
    EXPECT_EQ(choice.dir, user);
    EXPECT_TRUE(choice.per_user);
    // The per-user folder exists by now, from the call above, and a writable program directory
    // still wins over it.
    EXPECT_EQ(choose_data_dir(program, user, dir_is_writable).dir, program);
}

TEST(DirIsWritable, AnswersForRealAndLeavesNothingBehind) {
    TempDir root;
    root.write("plain-file", "x");
    EXPECT_TRUE(dir_is_writable(root.path()));
    EXPECT_FALSE(dir_is_writable(root.path() / "missing"));
    EXPECT_FALSE(dir_is_writable(root.path() / "plain-file"));
    EXPECT_FALSE(dir_is_writable(root.path() / "plain-file" / "below"));
    // The whole listing is compared, so a probe file left by any of the four calls above would
    // show up here.
    EXPECT_EQ(entries_of(root.path()), std::vector<fs::path>{root.path() / "plain-file"});
    EXPECT_EQ(root.read(root.path() / "plain-file"), "x");
}

// Gives each test its own program and user folders. The directory in force is global, so whatever
// a test sets has to be undone before the next one.
class DataDirInForce : public testing::Test {
protected:
    TempDir program;
    TempDir user;
    fs::path saved_program_dir;
    void SetUp() override {
        saved_program_dir = program_dir();
        set_program_dir(program.path());
        init_log_file(user.path());
    }
    void TearDown() override {
        // With per_user false the stored folder is cleared and the empty path is ignored.
        set_data_dir({{}, false});
        set_program_dir(saved_program_dir);
    }
};

TEST_F(DataDirInForce, FollowsTheProgramDirUnlessTheUserFolderWasChosen) {
    EXPECT_EQ(data_dir(), program.path());
    set_data_dir({user.path(), true});
    EXPECT_EQ(data_dir(), user.path());
    // The switch back matters: a per-user folder stored earlier must not outlive a later choice of
    // the program directory.
    set_data_dir({program.path(), false});
    EXPECT_EQ(data_dir(), program.path());
}

TEST_F(DataDirInForce, ReportsTheUserFolderOnlyWhenItIsInUse) {
    testing::internal::CaptureStdout();
    set_data_dir({program.path(), false});
    report_data_dir(nullptr);
    const std::string quiet = testing::internal::GetCapturedStdout();
    EXPECT_EQ(quiet, "");
    // Nothing may have reached the log file either, and naming it in SetUp must not have created
    // it.
    EXPECT_FALSE(fs::exists(log_file_path()));

    testing::internal::CaptureStdout();
    set_data_dir({user.path(), true});
    report_data_dir(nullptr);
    const std::string said = testing::internal::GetCapturedStdout();
    const std::string line = "[INFO] 程序目录不可写，配置和日志位于：" + path_to_utf8(user.path());
    // The message is searched for from the "] " that ends whatever stands before it, so that
    // changing prefix is not compared, while the newline pins the end of the line.
    EXPECT_NE(said.find("] " + line + "\n"), std::string::npos) << said;
    EXPECT_NE(lf_text(user.read(log_file_path())).find("] " + line + "\n"), std::string::npos);
}

}  // namespace
