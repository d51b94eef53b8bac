#pragma once

// Where the Win32 window's controls go, from the measures in window/window_texts.h (logical
// pixels, scaled to the window's DPI) and what the window's fonts measure at that DPI.
// Recomputed whenever the window's size or DPI changes.
//
// Everything is placed inside `area`, the part of the client area that the row, the choices
// and the log view share; a panel beside them takes its own column and passes the rest. The
// followed-creators list stands beside the log view, right of a bar that moves its left edge.
//
// Every control is as wide as its measured text and its padding, so a wider font (a CJK UI
// font is much wider than Tahoma) widens the controls, never cuts them: the rows keep their
// full width, and the least size of the area (least_width, least_height) grows with them.

#include <span>
#include <vector>

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int right() const { return x + width; }
    int bottom() const { return y + height; }
};

// Measures in device pixels at `dpi`.
struct LayoutInput {
    int dpi = 96;
    Rect area;               // the client area less the status bar
    int text_height = 0;     // a line of the window's font
    // The average Latin letter of the window's font: the entries hold ids and numbers, written
    // in them. A CJK font's own average character (tmAveCharWidth) is that of its ideographs,
    // nearly an em, and would make the entries half as wide again.
    int avg_char_width = 0;
    int check_width = 0;     // a check box's box
    int spin_width = 0;      // the number box's arrows
    // The widths of the texts in the window's font.
    int user_id_label = 0;
    int max_pages_label = 0;
    int start_text = 0;
    int stop_text = 0;
    int sync_text = 0;
    int jobs_label = 0;
    int settings_text = 0;  // 设置, the choices' last button, after 打开保存目录
    int open_dir_text = 0;
    // The unattended line under the choices: 自动同步 [ ] 每 [N] 小时 and 开机自动启动 [ ].
    int auto_sync_text = 0;
    int every_text = 0;
    int hours_text = 0;
    int autostart_text = 0;
    // The followed-creators list: the width it is to have (0: no list), and the widths of its
    // buttons' texts.
    int follow_width = 0;
    int follow_text = 0;
    int unfollow_text = 0;
    int sync_all_text = 0;
};

struct WindowLayout {
    Rect user_id_label, user_id_entry, max_pages_label, max_pages_entry, start_btn, stop_btn;
    Rect settings_btn;  // the choices' last, after open_dir_btn
    Rect sync_check, jobs_label, jobs_box, open_dir_btn;
    Rect auto_sync_check, every_label, hours_box, hours_label, autostart_check;
    Rect log_view;
    // Empty without a list. The list's width is the one asked for, held between what its
    // buttons need and what leaves the log view its least width.
    Rect splitter;
    Rect follow_list, follow_name_entry, follow_btn, unfollow_btn, sync_all_btn;
    // The least area in which all of the above fit: the row and the two lines of choices at
    // their full width (the widest of them decides), the log view and the list at their least.
    int least_width = 0;
    int least_height = 0;
};

// `logical` pixels at 96 DPI, at `dpi`, rounded to the nearest pixel.
int scale(int logical, int dpi);

// The measures the controls of every window share, in device pixels at `dpi`: an entry's or a
// button's height for a line of `text_height`; a button as wide as its text's `text` pixels
// and its padding, and never narrower than the system's smallest; an entry for `chars`
// average characters of `avg_char_width`; a check box or a radio button, its box `box` wide,
// with its text.
int control_height(int text_height, int dpi);
int button_width(int text, int dpi);
int entry_width(int chars, int avg_char_width, int dpi);
int check_width(int box, int text, int dpi);

WindowLayout compute_layout(const LayoutInput& input);

// One column of a list in report view: its title's width and its widest cell's, measured in
// the list's font.
struct ColumnTexts {
    int title = 0;
    int widest_cell = 0;
};

// The columns' widths: each as wide as its title with the header's padding and as its widest
// cell with a cell's padding; the last one also takes what the others leave of `room` (the
// list's inside width), so that no empty stripe stands at the right.
std::vector<int> column_widths(std::span<const ColumnTexts> columns, int room, int dpi);
