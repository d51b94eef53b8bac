/*
 * Tables of paths pin down normalize_path and path_list_contains for both styles, and a last test
 * runs is_in_path against the real environment. Style and working directory are plain arguments,
 * so the Windows rows also run on POSIX and the other way round; only the last test depends on the
 * platform it is built for.
 */
#include "system/path_membership.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

// One normalize_path call. Rows whose path is already absolute carry an unrelated `cwd`, which
// must not show up in `expected`.
struct NormCase {
    const char* path;
    const char* cwd;
    const char* expected;
};

TEST(NormalizePath, PosixRules) {
    // The root is expected as an empty string: both ".." steps in "/../.." find nothing to remove,
    // and a separator is written only before a component.
    const NormCase cases[] = {
        {"/usr/local/bin", "/x", "/usr/local/bin"},
        {"/usr/local/bin/", "/x", "/usr/local/bin"},
        {"/usr//local///bin//", "/x", "/usr/local/bin"},
        {"/usr/./local/../bin", "/x", "/usr/bin"},
        {"bin", "/home/u", "/home/u/bin"},
        {"./bin/..", "/home/u", "/home/u"},
        {"", "/home/u", "/home/u"},
        {"/../..", "/x", ""},
        {"/Usr/Bin", "/x", "/Usr/Bin"},  // case matters on POSIX
        {"C:\\a", "/x", "/x/C:\\a"},     // a backslash is an ordinary character
    };
    for (const auto& c : cases) EXPECT_EQ(normalize_path(c.path, c.cwd, PathStyle::Posix), c.expected) << c.path;
}

TEST(NormalizePath, WindowsRules) {
    // "C:rel" appears twice because its meaning depends on the drive of `cwd`: with "C:\base" it
    // lands in c:\base\rel, with "D:\base" it starts at the root of C:.
    const NormCase cases[] = {
        {"C:\\Tools\\Bin", "D:\\x", "c:\\tools\\bin"},
        {"C:/Tools/Bin/", "D:\\x", "c:\\tools\\bin"},
        {"c:\\tools\\\\bin\\\\", "D:\\x", "c:\\tools\\bin"},
        {"C:\\a\\.\\b\\..\\c", "D:\\x", "c:\\a\\c"},
        {"bin", "C:\\Users\\Me", "c:\\users\\me\\bin"},
        {"", "C:\\Users\\Me", "c:\\users\\me"},
        {"\\Windows", "E:\\work", "e:\\windows"},
        {"C:rel", "C:\\base", "c:\\base\\rel"},
        {"C:rel", "D:\\base", "c:\\rel"},
        {"\\\\Server\\Share\\Dir\\", "C:\\x", "\\\\server\\share\\dir"},
        {"C:\\..\\..", "D:\\x", "c:"},
        {"C:\\ÄÖ\\Привет", "D:\\x", "c:\\äö\\привет"},
        {"C:\\程序", "D:\\x", "c:\\程序"},
    };
    for (const auto& c : cases) EXPECT_EQ(normalize_path(c.path, c.cwd, PathStyle::Windows), c.expected) << c.path;
}

TEST(PathListContains, MatchesAfterNormalisation) {
    struct Case {
        const char* list;
        const char* dir;
        const char* cwd;
        PathStyle style;
        bool expected;
    };
    // "/opt/ks/sub/.." matches whether or not such a folder exists, and the link row expects
    // false, because names are compared only as text.
    const Case cases[] = {
        {"/usr/bin:/opt/ks/", "/opt/ks", "/", PathStyle::Posix, true},
        {"/usr/bin:/opt/ks", "/opt/ks/", "/", PathStyle::Posix, true},
        {"/usr/bin:/opt/KS", "/opt/ks", "/", PathStyle::Posix, false},
        {"/usr/bin:/opt/ks/sub/..", "/opt/ks", "/", PathStyle::Posix, true},
        {"/usr/bin::/bin", "/opt/ks", "/opt/ks", PathStyle::Posix, true},   // empty entry = cwd
        {"/usr/bin:/bin:", "/opt/ks", "/opt/ks", PathStyle::Posix, true},   // trailing empty entry
        {"/usr/bin:/bin", "/opt/ks", "/opt/ks", PathStyle::Posix, false},
        {"", "/opt/ks", "/opt/ks", PathStyle::Posix, true},                 // unset PATH = one empty entry
        {"/opt/ks/link", "/opt/ks/real", "/", PathStyle::Posix, false},
        {"C:\\Windows;C:\\TOOLS\\KS\\", "c:/tools/ks", "D:\\", PathStyle::Windows, true},
        {"C:\\Windows;;C:\\x", "C:\\Work", "C:\\work", PathStyle::Windows, true},
        {"C:\\Windows:C:\\Work", "C:\\Work", "D:\\", PathStyle::Windows, false},  // ':' is no separator there
    };
    for (const auto& c : cases)
        EXPECT_EQ(path_list_contains(c.list, c.dir, c.cwd, c.style), c.expected) << c.list << " / " << c.dir;
}

TEST(IsInPath, ReadsTheProcessPath) {
    TempDir dir;
    const std::string sep = NATIVE_PATH_STYLE == PathStyle::Windows ? ";" : ":";
    {
        // The trailing "/" makes the entry differ from dir.path() as text, so a match shows that
        // it was normalised.
        ScopedEnv path("PATH", "/nowhere" + sep + dir.path().string() + "/");
        EXPECT_TRUE(is_in_path(dir.path()));
    }
    // is_in_path reads PATH anew on each call, so the changed value counts at once.
    ScopedEnv path("PATH", "/nowhere");
    EXPECT_FALSE(is_in_path(dir.path()));
}

}  // namespace
