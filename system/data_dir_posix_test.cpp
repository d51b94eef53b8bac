// The per-user folder's place and the real writability probe on systems other than Windows.

#include "system/data_dir.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct UserDirCase {
    std::optional<std::string> xdg_config_home;
    std::optional<std::string> home;
    std::optional<fs::path> expected;
};

TEST(UserDataDir, FollowsXdgConfigHomeThenHome) {
#ifdef __APPLE__
    GTEST_SKIP() << "macOS keeps it under ~/Library/Application Support";
#else
    const fs::path account_home = getpwuid(getuid())->pw_dir;
    const UserDirCase cases[] = {
        {"/srv/xdg", "/home/h", fs::path("/srv/xdg/kuaishou-dl")},
        {"/srv/中文 目录", "/home/h", fs::path("/srv/中文 目录/kuaishou-dl")},
        {std::nullopt, "/home/h", fs::path("/home/h/.config/kuaishou-dl")},
        {"", "/home/h", fs::path("/home/h/.config/kuaishou-dl")},
        // A relative XDG_CONFIG_HOME is invalid and ignored.
        {"relative/xdg", "/home/h", fs::path("/home/h/.config/kuaishou-dl")},
        {std::nullopt, std::nullopt, account_home / ".config" / "kuaishou-dl"},
        {"/srv/xdg", std::nullopt, fs::path("/srv/xdg/kuaishou-dl")},
        // A relative home names no folder to rely on.
        {std::nullopt, "relative/home", std::nullopt},
    };
    for (const auto& c : cases) {
        ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg_config_home);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(user_data_dir(), c.expected)
            << "XDG_CONFIG_HOME=" << c.xdg_config_home.value_or("(unset)") << " HOME=" << c.home.value_or("(unset)");
    }
#endif
}

TEST(UserDataDir, MadeForItsOwnerOnly) {
    // config.yaml holds a session cookie: a folder made for it, and any parent made with it,
    // is closed to other users.
    TempDir root;
    const fs::path user = root.path() / "config" / "kuaishou-dl";
    const DataDir choice = choose_data_dir(root.path() / "prog", user, [](const fs::path&) { return false; });
    ASSERT_TRUE(choice.per_user);
    for (const fs::path& made : {user, user.parent_path()}) {
        struct stat st{};
        ASSERT_EQ(::stat(made.c_str(), &st), 0) << made;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
    }
}

TEST(DirIsWritable, PermissionBitsOfAReadOnlyFolder) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    TempDir root;
    const fs::path locked = root.path() / "locked";
    fs::create_directory(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(dir_is_writable(locked));
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_TRUE(fs::is_empty(locked));
}

}  // namespace
