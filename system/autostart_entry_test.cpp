#include "system/autostart_entry.h"

#include <gtest/gtest.h>

#include "util/files.h"

namespace {

TEST(AutostartEntry, ExecArgumentIsQuotedAndEscapedTwice) {
    const struct {
        const char* argument;
        const char* written;
    } cases[] = {
        {"/opt/kuaishou-dl/kuaishou-dl", R"("/opt/kuaishou-dl/kuaishou-dl")"},
        {"/home/u/我的 程序/kuaishou-dl", R"("/home/u/我的 程序/kuaishou-dl")"},
        // ", `, $ and \ take a backslash inside the quotes, and every backslash is doubled
        // again as a string value: a literal backslash is four.
        {R"(/a"b)", R"("/a\\"b")"},
        {"/a`b$c", R"("/a\\`b\\$c")"},
        {R"(/a\b)", R"("/a\\\\b")"},
        // A field code's % is doubled.
        {"/100%/k", R"("/100%%/k")"},
        {"/a\nb", R"("/a\nb")"},
        {"/a'b;c&d|e*f?g#h(i)j<k>l~m", R"("/a'b;c&d|e*f?g#h(i)j<k>l~m")"},
    };
    for (const auto& c : cases) EXPECT_EQ(desktop_exec_argument(c.argument), c.written) << c.argument;
    EXPECT_EQ(desktop_exec_line(path_from_utf8("/opt/k dl/kuaishou-dl")), R"("/opt/k dl/kuaishou-dl" --minimized)");
}

TEST(AutostartEntry, TheEntryStartsTheProgramMinimized) {
    const std::string entry = autostart_desktop_entry(path_from_utf8("/opt/程序/kuaishou-dl"));
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_NE(entry.find("\nType=Application\n"), std::string::npos);
    EXPECT_NE(entry.find("\nExec=\"/opt/程序/kuaishou-dl\" --minimized\n"), std::string::npos);
    EXPECT_EQ(desktop_entry_exec(entry), R"("/opt/程序/kuaishou-dl" --minimized)");
}

TEST(AutostartEntry, ExecIsReadFromTheMainGroupOnly) {
    const struct {
        const char* entry;
        const char* exec;
    } cases[] = {
        {"[Desktop Entry]\nExec=a b\n", "a b"},
        {"[Desktop Entry]\r\nName=x\r\nExec = a b\r\n", "a b"},
        {"[Desktop Action x]\nExec=other\n[Desktop Entry]\nExec=main\n", "main"},
        {"[Desktop Entry]\nTryExec=t\nExecX=y\n", ""},
        {"Exec=outside\n", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(desktop_entry_exec(c.entry), c.exec) << c.entry;
}

TEST(AutostartEntry, RunValueIsTheQuotedProgramThenMinimized) {
    EXPECT_EQ(run_value_command(path_from_utf8("C:/Program Files/kuaishou-dl/快手视频下载.exe")),
              "\"" + path_to_utf8(path_from_utf8("C:/Program Files/kuaishou-dl/快手视频下载.exe")) + "\" --minimized");
}

}  // namespace
