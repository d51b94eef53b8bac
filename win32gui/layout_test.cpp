// Where the Win32 window's controls go: the row's margins and spacing, the entries' widths in
// average characters, the log view taking the rest, and all of it scaled with the DPI.

#include "win32gui/layout.h"

#include <gtest/gtest.h>

namespace {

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
    in.open_dir_text = scale(72, dpi);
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
    // The log view: 10 pixels on every side, the rest of the area.
    EXPECT_EQ(l.log_view.x, 10);
    EXPECT_EQ(l.log_view.right(), 790);
    EXPECT_EQ(l.log_view.y, l.sync_check.bottom() + 10);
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

}  // namespace
