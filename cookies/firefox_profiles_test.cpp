#include "cookies/firefox_profiles.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

TEST(FirefoxRoots, EveryPlaceFirefoxKeepsProfilesOnLinux) {
    // Absolute on every system, so that the rule is checked wherever the tests run.
    const fs::path home = fs::temp_directory_path() / "u";
    const fs::path xdg = fs::temp_directory_path() / "xdg";
    EXPECT_EQ(firefox_roots_posix(home, std::nullopt),
              (std::vector<fs::path>{home / ".config" / "mozilla" / "firefox", home / ".mozilla" / "firefox",
                                     home / ".var" / "app" / "org.mozilla.firefox" / ".mozilla" / "firefox",
                                     home / ".var" / "app" / "org.mozilla.firefox" / "config" / "mozilla" / "firefox",
                                     home / "snap" / "firefox" / "common" / ".mozilla" / "firefox"}));
    const auto with_xdg = firefox_roots_posix(home, xdg);
    ASSERT_EQ(with_xdg.size(), 5u);
    EXPECT_EQ(with_xdg.front(), xdg / "mozilla" / "firefox");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG rules ask.
    const auto relative = firefox_roots_posix(home, fs::path("rel"));
    ASSERT_EQ(relative.size(), 5u);
    EXPECT_EQ(relative.front(), home / ".config" / "mozilla" / "firefox");
    EXPECT_TRUE(firefox_roots_posix(std::nullopt, std::nullopt).empty());
}

TEST(FirefoxRoots, TheRoamingFolderAndTheStoreBuildsOnWindows) {
    const auto roots = firefox_roots_windows(fs::path("C:/Users/u/AppData/Roaming"), fs::path("C:/Users/u/AppData/Local"));
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0], fs::path("C:/Users/u/AppData/Roaming") / "Mozilla" / "Firefox");
    EXPECT_EQ(roots[1], fs::path("C:/Users/u/AppData/Local") / "Packages" / "Mozilla.Firefox_n80bbvh6b1yt2" / "LocalCache" /
                            "Roaming" / "Mozilla" / "Firefox");
    EXPECT_EQ(firefox_roots_windows(std::nullopt, std::nullopt).size(), 0u);
}

// A folder of Firefox profiles as Firefox lays it out: profiles.ini and one folder per profile,
// each with a cookies.sqlite (here only its name matters).
class FirefoxProfiles : public testing::Test {
protected:
    fs::path root() const { return tmp_.path() / "firefox"; }
    void ini(const std::string& text) {
        fs::create_directories(root());
        tmp_.write("firefox/profiles.ini", text);
    }
    fs::path profile(const std::string& folder, fs::file_time_type changed = fs::file_time_type::clock::now()) {
        fs::create_directories(root() / folder);
        tmp_.write("firefox/" + folder + "/cookies.sqlite", "x");
        fs::last_write_time(root() / folder / "cookies.sqlite", changed);
        return (root() / folder).lexically_normal();
    }
    fs::path chosen(std::string_view wanted = "", std::vector<fs::path> roots = {}) {
        if (roots.empty()) roots = {tmp_.path() / "missing", root()};
        auto got = choose_firefox_profile(roots, wanted);
        if (auto* error = std::get_if<std::string>(&got)) {
            ADD_FAILURE() << *error;
            return {};
        }
        return std::get<fs::path>(got);
    }
    std::string error(std::string_view wanted) {
        auto got = choose_firefox_profile({tmp_.path() / "missing", root()}, wanted);
        EXPECT_TRUE(std::holds_alternative<std::string>(got));
        return std::holds_alternative<std::string>(got) ? std::get<std::string>(got) : "";
    }

    const std::string two_profiles =
        "[Profile1]\nName=default\nIsRelative=1\nPath=aaaa.default\nDefault=1\n\n"
        "[Profile0]\nName=default-release\nIsRelative=1\nPath=bbbb.default-release\n\n"
        "[General]\nStartWithLastProfile=1\nVersion=2\n";
    TempDir tmp_;
};

TEST_F(FirefoxProfiles, TheInstallSectionsDefaultComesFirst) {
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(48);
    profile("aaaa.default");
    const fs::path release = profile("bbbb.default-release", old);
    ini("[Install4F96D1932A9F858E]\r\nDefault=bbbb.default-release\r\nLocked=1\r\n\r\n" + two_profiles);
    EXPECT_EQ(chosen(), release);
}

TEST_F(FirefoxProfiles, WithoutAnInstallSectionTheProfileMarkedDefault) {
    const fs::path marked = profile("aaaa.default", fs::file_time_type::clock::now() - std::chrono::hours(48));
    profile("bbbb.default-release");
    ini(two_profiles);
    EXPECT_EQ(chosen(), marked);
}

TEST_F(FirefoxProfiles, WithoutAnyMarkTheProfileWhoseCookiesChangedLast) {
    profile("aaaa.default", fs::file_time_type::clock::now() - std::chrono::hours(48));
    const fs::path newer = profile("bbbb.default-release");
    ini("[Profile0]\nName=a\nIsRelative=1\nPath=aaaa.default\n[Profile1]\nName=b\nIsRelative=1\nPath=bbbb.default-release\n");
    EXPECT_EQ(chosen(), newer);
}

TEST_F(FirefoxProfiles, ANamedProfileByNameFolderNameOrPath) {
    profile("aaaa.default");
    const fs::path release = profile("bbbb.default-release");
    const fs::path elsewhere = tmp_.path() / "elsewhere";
    fs::create_directories(elsewhere);
    ini(two_profiles + "[Profile2]\nName=abs\nIsRelative=0\nPath=" + elsewhere.generic_string() + "\n");
    EXPECT_EQ(chosen("default-release"), release);
    EXPECT_EQ(chosen("bbbb.default-release"), release);
    EXPECT_EQ(chosen(release.string()), release);
    EXPECT_EQ(chosen("abs"), elsewhere.lexically_normal());
    // A folder that profiles.ini does not list (a copied profile) is taken by its path.
    const fs::path copied = tmp_.path() / "copied";
    fs::create_directories(copied);
    EXPECT_EQ(chosen(copied.string()), copied);
}

TEST_F(FirefoxProfiles, AMissingProfileNamesWhatWasWantedAndWhere) {
    profile("aaaa.default");
    ini(two_profiles);
    const std::string text = error("work");
    EXPECT_NE(text.find("work"), std::string::npos) << text;
    EXPECT_NE(text.find((tmp_.path() / "missing").string()), std::string::npos) << text;
    EXPECT_NE(text.find(root().string()), std::string::npos) << text;
}

TEST_F(FirefoxProfiles, NoFirefoxAtAllNamesThePlacesLookedIn) {
    const std::string text = error("");
    EXPECT_NE(text.find("找不到 Firefox 配置文件"), std::string::npos) << text;
    EXPECT_NE(text.find(root().string()), std::string::npos) << text;
}

TEST_F(FirefoxProfiles, TheDefaultsOfSeveralInstallationsGoByTheNewestCookies) {
    // A Snap Firefox beside a classic one: each profiles.ini names its own default.
    const fs::path snap = tmp_.path() / "snap";
    fs::create_directories(snap / "cccc.default");
    tmp_.write("snap/cccc.default/cookies.sqlite", "x");
    tmp_.write("snap/profiles.ini", "[Install1]\nDefault=cccc.default\n[Profile0]\nName=s\nIsRelative=1\nPath=cccc.default\n");
    fs::last_write_time(snap / "cccc.default" / "cookies.sqlite", fs::file_time_type::clock::now() - std::chrono::hours(1));
    profile("aaaa.default", fs::file_time_type::clock::now());
    ini("[Install2]\nDefault=aaaa.default\n" + two_profiles);
    EXPECT_EQ(chosen("", {snap, root()}), root() / "aaaa.default");
}

}  // namespace
