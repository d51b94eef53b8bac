// Where the Win32 window's controls go: the row's margins and spacing, the entries' widths in
// average characters, the log view taking the rest beside the followed-creators list, and all
// of it scaled with the DPI.

#include "win32gui/layout.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "window/auto_sync_setting.h"
#include "window/follow_texts.h"
#include "window/settings_form.h"
#include "window/window_texts.h"
#include "tests/support/font_measure.h"

namespace {

// ---- the rows in the fonts people have -------------------------------------------------

// The window's own texts measured in `font`, at `dpi`, in an area `width` × `height`.
LayoutInput measured(int dpi, const Font& font, int width, int height, int follow_width) {
    LayoutInput in;
    in.dpi = dpi;
    in.area = {0, 0, width, height};
    in.text_height = font.height;
    in.avg_char_width = font.latin;
    in.check_width = scale(13, dpi);
    in.spin_width = scale(17, dpi);
    in.user_id_label = measure(USER_ID_LABEL, font);
    in.max_pages_label = measure(MAX_PAGES_LABEL, font);
    in.start_text = measure(START_TEXT, font);
    in.stop_text = measure(STOP_TEXT, font);
    in.sync_text = measure(SYNC_TEXT, font);
    in.jobs_label = measure(JOBS_LABEL, font);
    in.settings_text = measure(SETTINGS_TEXT, font);
    in.open_dir_text = measure(OPEN_DIR_TEXT, font);
    in.auto_sync_text = measure(AUTO_SYNC_TEXT, font);
    in.every_text = measure(AUTO_SYNC_EVERY_TEXT, font);
    in.hours_text = measure(AUTO_SYNC_HOURS_TEXT, font);
    in.autostart_text = measure(AUTOSTART_TEXT, font);
    in.follow_width = follow_width;
    in.follow_text = measure(FOLLOW_TEXT, font);
    in.unfollow_text = measure(UNFOLLOW_TEXT, font);
    in.sync_all_text = measure(SYNC_ALL_TEXT, font);
    return in;
}

std::vector<std::pair<const char*, Rect>> controls(const WindowLayout& l) {
    std::vector<std::pair<const char*, Rect>> all = {
        {"user_id_label", l.user_id_label}, {"user_id_entry", l.user_id_entry},
        {"max_pages_label", l.max_pages_label}, {"max_pages_entry", l.max_pages_entry},
        {"settings_btn", l.settings_btn},
        {"start_btn", l.start_btn}, {"stop_btn", l.stop_btn}, {"sync_check", l.sync_check},
        {"jobs_label", l.jobs_label}, {"jobs_box", l.jobs_box}, {"open_dir_btn", l.open_dir_btn},
        {"auto_sync_check", l.auto_sync_check}, {"every_label", l.every_label}, {"hours_box", l.hours_box},
        {"hours_label", l.hours_label}, {"autostart_check", l.autostart_check},
        {"log_view", l.log_view}, {"splitter", l.splitter}, {"follow_list", l.follow_list},
        {"follow_name_entry", l.follow_name_entry}, {"follow_btn", l.follow_btn},
        {"unfollow_btn", l.unfollow_btn}, {"sync_all_btn", l.sync_all_btn}};
    std::erase_if(all, [](const auto& c) { return c.second.width == 0 && c.second.height == 0; });
    return all;
}

bool overlap(const Rect& a, const Rect& b) {
    return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

// Every control inside the area and clear of every other, each at least as wide as its text.
void expect_room(const LayoutInput& in, const WindowLayout& l) {
    const auto all = controls(l);
    for (std::size_t i = 0; i < all.size(); ++i) {
        const auto& [name, r] = all[i];
        SCOPED_TRACE(name);
        EXPECT_GE(r.x, in.area.x);
        EXPECT_LE(r.right(), in.area.right());
        EXPECT_GE(r.y, in.area.y);
        EXPECT_LE(r.bottom(), in.area.bottom());
        for (std::size_t j = i + 1; j < all.size(); ++j) {
            EXPECT_FALSE(overlap(r, all[j].second)) << "overlaps " << all[j].first;
        }
    }
    EXPECT_GE(l.user_id_label.width, in.user_id_label);
    EXPECT_GE(l.max_pages_label.width, in.max_pages_label);
    EXPECT_GE(l.jobs_label.width, in.jobs_label);
    for (const auto& [button, text] : {std::pair{l.start_btn, in.start_text}, {l.stop_btn, in.stop_text},
                                       {l.open_dir_btn, in.open_dir_text}, {l.settings_btn, in.settings_text}}) {
        EXPECT_GE(button.width, text + scale(2 * 6, in.dpi));
    }
    EXPECT_GE(l.sync_check.width, in.check_width + in.sync_text);
    EXPECT_GE(l.auto_sync_check.width, in.check_width + in.auto_sync_text);
    EXPECT_GE(l.every_label.width, in.every_text);
    EXPECT_GE(l.hours_box.width, 3 * in.avg_char_width + in.spin_width);
    EXPECT_GE(l.hours_label.width, in.hours_text);
    EXPECT_GE(l.autostart_check.width, in.check_width + in.autostart_text);
    if (in.follow_width > 0) {
        EXPECT_GE(l.follow_btn.width, in.follow_text + scale(12, in.dpi));
        EXPECT_GE(l.unfollow_btn.width, in.unfollow_text + scale(12, in.dpi));
        EXPECT_GE(l.sync_all_btn.width, in.sync_all_text + scale(12, in.dpi));
        // A header and a row of the list, and some lines of the log view.
        EXPECT_GE(l.follow_list.height, 2 * l.follow_btn.height);
        EXPECT_GE(l.log_view.width, scale(100, in.dpi));
    }
    EXPECT_GT(l.log_view.height, 2 * in.text_height);
}

// The least size holds the longer of the two rows, whichever font the system gives the
// window: Tahoma (its ideographs from a linked font), the UI font of a Chinese system, or a
// CJK font with ideographs a whole em wide and larger text, at 100 % and 150 %. Where the
// row fits in 800 pixels the window opens at 800 × 600; where it does not, the least width
// grows to the row's, and never more.
TEST(Layout, EveryControlFitsAtTheLeastSize) {
    struct Case {
        const char* name;
        int dpi;
        Font font;
        bool fits_800;
    };
    const Case cases[] = {
        {"Tahoma, 100 %", 96, {13, 11, 5}, true},
        {"a Chinese system's UI font, 100 %", 96, {16, 12, 7}, true},
        {"a Chinese system's UI font, 150 %", 144, {24, 18, 10}, true},
        {"a wide CJK font and larger text, 100 %", 96, {21, 16, 9}, false},
        {"a wide CJK font and larger text, 150 %", 144, {32, 24, 13}, false},
        {"ideographs of 20 pixels, Latin letters of 20, 150 %", 144, {28, 20, 20}, false},
    };
    for (const Case& c : cases) {
        for (const int follow_width : {0, scale(FOLLOW_PANEL_WIDTH, c.dpi)}) {
            SCOPED_TRACE(std::string(c.name) + (follow_width ? ", with the list" : ""));
            const int width = scale(800, c.dpi);
            const int height = scale(578, c.dpi);
            const WindowLayout at_800 = compute_layout(measured(c.dpi, c.font, width, height, follow_width));
            EXPECT_EQ(at_800.least_width <= width, c.fits_800) << at_800.least_width;
            EXPECT_LE(at_800.least_height, height);
            if (!c.fits_800) {
                // The row decides: 停止, its spacing and the frame's margin end at the least width.
                EXPECT_EQ(at_800.stop_btn.right() + scale(BUTTON_SPACING_X + FRAME_MARGIN, c.dpi), at_800.least_width);
            }
            // The window as it opens (800 × 600, or wider where the row needs it) and at its least.
            const LayoutInput opened =
                measured(c.dpi, c.font, std::max(width, at_800.least_width), height, follow_width);
            expect_room(opened, compute_layout(opened));
            const LayoutInput least =
                measured(c.dpi, c.font, at_800.least_width, at_800.least_height, follow_width);
            const WindowLayout at_least = compute_layout(least);
            EXPECT_EQ(at_least.least_width, at_800.least_width);
            EXPECT_EQ(at_least.least_height, at_800.least_height);
            expect_room(least, at_least);
        }
    }
}

// The choices' last button, 设置, widens the least width once the choices are the wider row,
// whichever of their texts makes them so.
TEST(Layout, TheChoicesWiderThanTheRowDecideTheLeastWidth) {
    LayoutInput in = measured(96, {16, 12, 7}, 800, 578, 0);
    const int row_least = compute_layout(in).least_width;
    for (int* text : {&in.open_dir_text, &in.settings_text}) {
        const int was = std::exchange(*text, 700);
        const WindowLayout l = compute_layout(in);
        EXPECT_GT(l.least_width, row_least);
        EXPECT_EQ(l.least_width, l.settings_btn.right() + 10);
        *text = was;
    }
}

// The unattended line stands a cell's spacing under the choices and lines up with them, in
// the fonts people have at 100 % and 150 %: 自动同步, 每, the hours box and 小时 a cell's
// spacing apart, 开机自动启动 a choice's spacing after them, each as wide as its measured text.
// The log view and the list begin under it.
TEST(Layout, TheUnattendedLineUnderTheChoices) {
    struct Case {
        const char* name;
        int dpi;
        Font font;
    };
    const Case cases[] = {
        {"Tahoma, 100 %", 96, {13, 11, 5}},
        {"a Chinese system's UI font, 150 %", 144, {24, 18, 10}},
        {"a wide CJK font and larger text, 100 %", 96, {21, 16, 9}},
        {"a wide CJK font and larger text, 150 %", 144, {32, 24, 13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto s = [&](int logical) { return scale(logical, c.dpi); };
        const LayoutInput in = measured(c.dpi, c.font, s(800), s(578), s(FOLLOW_PANEL_WIDTH));
        const WindowLayout l = compute_layout(in);
        EXPECT_EQ(l.auto_sync_check.x, l.sync_check.x);
        EXPECT_EQ(l.auto_sync_check.y, l.sync_check.bottom() + s(5));
        EXPECT_EQ(l.auto_sync_check.height, l.sync_check.height);
        EXPECT_EQ(l.auto_sync_check.width, in.check_width + s(6) + in.auto_sync_text);
        EXPECT_EQ(l.every_label.x, l.auto_sync_check.right() + s(5));
        EXPECT_EQ(l.every_label.width, in.every_text);
        EXPECT_EQ(l.hours_box.x, l.every_label.right() + s(5));
        EXPECT_EQ(l.hours_box.width, l.jobs_box.width);  // as many digits, and the arrows
        EXPECT_EQ(l.hours_box.y, l.auto_sync_check.y);
        EXPECT_EQ(l.hours_label.x, l.hours_box.right() + s(5));
        EXPECT_EQ(l.hours_label.width, in.hours_text);
        for (const Rect& label : {l.every_label, l.hours_label}) {
            EXPECT_EQ(label.height, c.font.height);
            EXPECT_NEAR(label.y * 2 + label.height, l.hours_box.y * 2 + l.hours_box.height, 1);
        }
        EXPECT_EQ(l.autostart_check.x, l.hours_label.right() + s(20));
        EXPECT_EQ(l.autostart_check.y, l.auto_sync_check.y);
        EXPECT_EQ(l.autostart_check.width, in.check_width + s(6) + in.autostart_text);
        EXPECT_EQ(l.log_view.y, l.autostart_check.bottom() + s(10));
        EXPECT_EQ(l.follow_list.y, l.log_view.y);
    }
}

// The unattended line, once it is the widest, decides the least width like the others.
TEST(Layout, TheUnattendedLineWiderThanTheOthersDecidesTheLeastWidth) {
    LayoutInput in = measured(96, {16, 12, 7}, 800, 578, 0);
    const int before = compute_layout(in).least_width;
    in.autostart_text = 700;
    const WindowLayout l = compute_layout(in);
    EXPECT_GT(l.least_width, before);
    EXPECT_EQ(l.least_width, l.autostart_check.right() + 10);
}

// The list's columns hold their titles with the header's margins and their widest cells with
// theirs; the last one takes the rest of the list, or needs more and the list scrolls.
TEST(Layout, ColumnsHoldTheirTitlesAndCells) {
    struct Case {
        const char* name;
        std::vector<ColumnTexts> columns;
        int room, dpi;
        std::vector<int> widths;
    };
    const Case cases[] = {
        {"titles wider than the cells", {{24, 0}, {40, 20}, {48, 11}}, 216, 96, {40, 56, 216 - 40 - 56}},
        {"cells wider than the titles", {{24, 60}, {40, 96}, {48, 130}}, 216, 96, {76, 112, 146}},
        {"wider than the list: the last one keeps its own", {{24, 100}, {40, 100}, {48, 140}}, 216, 96, {116, 116, 156}},
        {"at 150 %", {{36, 0}, {60, 30}, {72, 17}}, 324, 144, {60, 84, 324 - 60 - 84}},
        {"no list width yet", {{24, 0}, {40, 20}, {48, 11}}, 0, 96, {40, 56, 64}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(column_widths(c.columns, c.room, c.dpi), c.widths);
    }
}

// A font of 96 DPI whose line is 16 pixels and whose average character is 8 pixels wide,
// scaled to `dpi` like the system's fonts are.
LayoutInput input(int dpi, int width, int height) {
    LayoutInput in;
    in.dpi = dpi;
    in.area = {0, 0, width, height};
    in.text_height = scale(16, dpi);
    in.avg_char_width = scale(8, dpi);
    in.check_width = scale(13, dpi);
    in.spin_width = scale(17, dpi);
    in.user_id_label = scale(48, dpi);
    in.max_pages_label = scale(132, dpi);
    in.start_text = scale(48, dpi);
    in.stop_text = scale(24, dpi);
    in.sync_text = scale(72, dpi);
    in.jobs_label = scale(60, dpi);
    in.settings_text = scale(24, dpi);
    in.open_dir_text = scale(72, dpi);
    in.auto_sync_text = scale(48, dpi);
    in.every_text = scale(12, dpi);
    in.hours_text = scale(24, dpi);
    in.autostart_text = scale(72, dpi);
    in.follow_text = scale(24, dpi);
    in.unfollow_text = scale(48, dpi);
    in.sync_all_text = scale(48, dpi);
    return in;
}

LayoutInput with_list(int dpi, int width, int height, int follow_width) {
    LayoutInput in = input(dpi, width, height);
    in.follow_width = follow_width;
    return in;
}

TEST(Layout, TheRowAtNinetySixDpi) {
    const WindowLayout l = compute_layout(input(96, 800, 578));
    // Frame margin 10 and cell spacing 5: the first label at 15; each cell 5 on both sides.
    EXPECT_EQ(l.user_id_label.x, 15);
    EXPECT_EQ(l.user_id_entry.x, l.user_id_label.right() + 10);
    EXPECT_EQ(l.user_id_entry.width, 30 * 8 + 8);
    EXPECT_EQ(l.max_pages_label.x, l.user_id_entry.right() + 10);
    EXPECT_EQ(l.max_pages_entry.width, 10 * 8 + 8);
    // Buttons: 10 pixels left and right of each.
    EXPECT_EQ(l.start_btn.x, l.max_pages_entry.right() + 5 + 10);
    EXPECT_EQ(l.stop_btn.x, l.start_btn.right() + 20);
    EXPECT_GE(l.start_btn.width, 75);
    // One row: the entries and buttons share a top, the labels are centred on it.
    EXPECT_EQ(l.user_id_entry.y, 15);
    EXPECT_EQ(l.start_btn.y, l.user_id_entry.y);
    EXPECT_EQ(l.user_id_label.y * 2 + l.user_id_label.height, l.user_id_entry.y * 2 + l.user_id_entry.height);
    // The choices under the row, lined up under the first label.
    EXPECT_EQ(l.sync_check.x, l.user_id_label.x);
    EXPECT_GE(l.sync_check.y, l.user_id_entry.bottom() + 5 + 10);
    EXPECT_EQ(l.jobs_label.x, l.sync_check.right() + 20);
    EXPECT_EQ(l.jobs_box.x, l.jobs_label.right());
    EXPECT_EQ(l.open_dir_btn.x, l.jobs_box.right() + 20);
    // The log view: 10 pixels on every side, the rest of the area, under the unattended line.
    EXPECT_EQ(l.log_view.x, 10);
    EXPECT_EQ(l.log_view.right(), 790);
    EXPECT_EQ(l.log_view.y, l.auto_sync_check.bottom() + 10);
    EXPECT_EQ(l.log_view.bottom(), 568);
}

TEST(Layout, EveryExtraPixelGoesToTheLogView) {
    const WindowLayout small = compute_layout(input(96, 800, 578));
    const WindowLayout large = compute_layout(input(96, 1200, 900));
    EXPECT_EQ(large.log_view.width - small.log_view.width, 400);
    EXPECT_EQ(large.log_view.height - small.log_view.height, 322);
    EXPECT_EQ(large.open_dir_btn.x, small.open_dir_btn.x);
    EXPECT_EQ(large.stop_btn.y, small.stop_btn.y);
    // Too small for the view: it shrinks to nothing, never below.
    const WindowLayout tiny = compute_layout(input(96, 10, 20));
    EXPECT_EQ(tiny.log_view.width, 0);
    EXPECT_EQ(tiny.log_view.height, 0);
}

TEST(Layout, ScalesWithTheDpi) {
    for (const int dpi : {144, 192}) {
        SCOPED_TRACE(dpi);
        const WindowLayout base = compute_layout(input(96, 800, 578));
        const WindowLayout scaled = compute_layout(input(dpi, scale(800, dpi), scale(578, dpi)));
        // Every measure is rounded to whole pixels on its own: a right edge of many of them may
        // stray by a pixel or two per part, not more.
        const auto near = [&](int at96, int at_dpi) { EXPECT_NEAR(at_dpi, at96 * dpi / 96.0, 2.0 + 0.01 * at_dpi); };
        near(base.user_id_entry.x, scaled.user_id_entry.x);
        near(base.user_id_entry.width, scaled.user_id_entry.width);
        near(base.stop_btn.right(), scaled.stop_btn.right());
        near(base.open_dir_btn.right(), scaled.open_dir_btn.right());
        near(base.log_view.y, scaled.log_view.y);
        near(base.log_view.height, scaled.log_view.height);
        EXPECT_EQ(scaled.log_view.x, scale(10, dpi));
    }
}

TEST(Layout, APanelBesideTakesItsColumn) {
    LayoutInput in = input(96, 600, 578);
    in.area.x = 200;
    const WindowLayout l = compute_layout(in);
    EXPECT_EQ(l.user_id_label.x, 215);
    EXPECT_EQ(l.log_view.x, 210);
    EXPECT_EQ(l.log_view.right(), 790);
}

// The list stands right of the log view, with the bar between them, in the log view's
// spacing: same top and bottom, 10 pixels from the window's right edge.
TEST(Layout, TheListBesideTheLogView) {
    const WindowLayout l = compute_layout(with_list(96, 800, 578, 220));
    const WindowLayout alone = compute_layout(input(96, 800, 578));
    EXPECT_EQ(l.follow_list.width, 220);
    EXPECT_EQ(l.follow_list.right(), 790);
    EXPECT_EQ(l.splitter.x, l.log_view.right());
    EXPECT_EQ(l.splitter.right(), l.follow_list.x);
    EXPECT_EQ(l.splitter.width, 6);
    EXPECT_EQ(l.log_view.x, 10);
    EXPECT_EQ(l.log_view.width, 780 - 6 - 220);
    // The row and the choices do not move for it.
    EXPECT_EQ(l.stop_btn.x, alone.stop_btn.x);
    EXPECT_EQ(l.open_dir_btn.y, alone.open_dir_btn.y);
    for (const Rect& r : {l.splitter, l.follow_list}) {
        EXPECT_EQ(r.y, l.log_view.y);
    }
    EXPECT_EQ(l.splitter.bottom(), l.log_view.bottom());
    // Under the list, 6 pixels apart: the name entry, 关注 and 取消关注 sharing a line, and
    // 同步全部 on the log view's bottom line; each as wide as the column, or half of it.
    EXPECT_EQ(l.follow_name_entry.y, l.follow_list.bottom() + 6);
    EXPECT_EQ(l.follow_btn.y, l.follow_name_entry.bottom() + 6);
    EXPECT_EQ(l.unfollow_btn.y, l.follow_btn.y);
    EXPECT_EQ(l.sync_all_btn.y, l.follow_btn.bottom() + 6);
    EXPECT_EQ(l.sync_all_btn.bottom(), l.log_view.bottom());
    EXPECT_EQ(l.follow_btn.height, l.user_id_entry.height);
    for (const Rect& r : {l.follow_name_entry, l.sync_all_btn}) {
        EXPECT_EQ(r.x, l.follow_list.x);
        EXPECT_EQ(r.width, 220);
    }
    EXPECT_EQ(l.follow_btn.x, l.follow_list.x);
    EXPECT_EQ(l.unfollow_btn.x, l.follow_btn.right() + 6);
    EXPECT_EQ(l.unfollow_btn.right(), l.follow_list.right());
    EXPECT_LE(l.unfollow_btn.width - l.follow_btn.width, 1);
}

// The width asked for (the default, or where the bar was dragged to) is held between what the
// list's buttons need and what leaves the log view 100 pixels; every other pixel of the
// window's width goes to the log view.
TEST(Layout, TheListKeepsItsWidthWithinItsLimits) {
    struct Case {
        const char* name;
        int dpi, width, follow_width;
        int list_width;
        int log_width;
    };
    // The buttons need 75 + 6 + 75 pixels at 96 DPI, 113 + 9 + 113 at 144; the log view's room
    // is the width less twice its spacing.
    const Case cases[] = {
        {"as asked", 96, 800, 220, 220, 780 - 6 - 220},
        {"a wider window widens the log view only", 96, 1200, 220, 220, 1180 - 6 - 220},
        {"dragged narrower than its buttons", 96, 800, 40, 156, 780 - 6 - 156},
        {"dragged over the log view", 96, 800, 760, 674, 100},
        {"a window too narrow for both: the log view gives way", 96, 300, 220, 174, 100},
        {"narrower still: the list's buttons come first", 96, 200, 220, 156, 180 - 6 - 156},
        {"no room at all", 96, 10, 220, 156, 0},
        {"at 150 %", 144, 1200, 330, 330, 1170 - 9 - 330},
        {"at 150 %, dragged narrow", 144, 1200, 10, 113 + 9 + 113, 1170 - 9 - 235},
        {"at 200 %", 192, 1600, 440, 440, 1560 - 12 - 440},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowLayout l = compute_layout(with_list(c.dpi, c.width, scale(578, c.dpi), c.follow_width));
        EXPECT_EQ(l.follow_list.width, c.list_width);
        EXPECT_EQ(l.log_view.width, c.log_width);
        EXPECT_EQ(l.sync_all_btn.width, c.list_width);
        EXPECT_EQ(l.splitter.x, l.log_view.right());
        EXPECT_EQ(l.follow_list.x, l.splitter.right());
    }
}

// 设置 follows 打开保存目录 on the choices' line, 10 pixels after it, as tall as it and as wide
// as its text with a button's padding (75 pixels at the least), at every DPI.
TEST(Layout, TheSettingsButtonEndsTheChoices) {
    for (const int dpi : {96, 144}) {
        SCOPED_TRACE(dpi);
        LayoutInput in = input(dpi, scale(800, dpi), scale(578, dpi));
        WindowLayout l = compute_layout(in);
        EXPECT_EQ(l.settings_btn.x, l.open_dir_btn.right() + scale(10, dpi));
        EXPECT_EQ(l.settings_btn.y, l.open_dir_btn.y);
        EXPECT_EQ(l.settings_btn.height, l.open_dir_btn.height);
        EXPECT_EQ(l.settings_btn.width, scale(75, dpi));
        in.settings_text = scale(90, dpi);
        l = compute_layout(in);
        EXPECT_EQ(l.settings_btn.width, in.settings_text + scale(24, dpi));
    }
}

}  // namespace
