// Where the Win32 log view's lines stand in its edit control's text: the changes are applied
// to a string here, as the control applies them, and the string is compared with the lines.

#include "win32gui/edit_lines.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// The control's text and the lines it must show, changed side by side.
struct Control {
    EditLines lines;
    std::u16string text;
    std::vector<std::u16string> shown;
    std::map<std::uint64_t, std::size_t> progress;  // id → line

    void apply(const EditLines::Change& change, const std::u16string& line) {
        ASSERT_LE(change.start, change.end);
        ASSERT_LE(change.end, text.size());
        text.replace(change.start, change.end - change.start, (change.line_end_first ? u"\r\n" : u"") + line);
        ASSERT_EQ(lines.size(), text.size());
    }
    void append(const std::u16string& line) {
        apply(lines.append(line.size()), line);
        shown.push_back(line);
    }
    void show_progress(std::uint64_t id, const std::u16string& line) {
        apply(lines.show_progress(id, line.size()), line);
        if (const auto found = progress.find(id); found != progress.end()) {
            shown[found->second] = line;
        } else {
            progress.emplace(id, shown.size());
            shown.push_back(line);
        }
    }
    std::u16string expected() const {
        std::u16string joined;
        for (std::size_t i = 0; i < shown.size(); ++i) joined += (i ? u"\r\n" : u"") + shown[i];
        return joined;
    }
};

TEST(EditLines, ProgressLinesAreReplacedWhereTheyStand) {
    Control c;
    c.show_progress(7, u"[PROG] 进度：0.0% (0.00MB/3.00MB)");  // the first line of all
    c.append(u"[DOWN] 开始下载：b.mp4");
    c.show_progress(8, u"[PROG] 进度：10.0%");
    c.append(u"");                                               // an empty line
    c.show_progress(7, u"[PROG] 进度：33.3% (1.00MB/3.00MB)");  // longer, far above the end
    c.append(u"[ERR] 下载失败\r\n第二行");                        // a message of two lines
    c.show_progress(8, u"x");                                    // shorter
    c.show_progress(7, u"");                                     // empty
    c.show_progress(9, u"[PROG] 😀 surrogate pair");            // the last line
    c.show_progress(9, u"[PROG] 进度：100.0%");
    c.show_progress(7, u"[PROG] 进度：100.0% (3.00MB/3.00MB)");
    EXPECT_EQ(c.text, c.expected());
    EXPECT_EQ(c.shown.size(), 6u);
}

TEST(EditLines, ManyLinesAfterAProgressLine) {
    Control c;
    c.append(u"start");
    c.show_progress(1, u"p");
    for (int i = 0; i < 500; ++i) {
        c.append(u"line " + std::u16string(static_cast<std::size_t>(i % 7), u'x'));
        if (i % 50 == 0) c.show_progress(1, u"progress " + std::u16string(static_cast<std::size_t>(i % 13), u'#'));
    }
    EXPECT_EQ(c.text, c.expected());
}

}  // namespace
