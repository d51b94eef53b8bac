#pragma once

// Where the Win32 window's controls go, from the measures in window/window_texts.h (logical
// pixels, scaled to the window's DPI) and what the window's fonts measure at that DPI.
// Recomputed whenever the window's size or DPI changes.
//
// Everything is placed inside `area`, the part of the client area that the row, the choices
// and the log view share; a panel beside them takes its own column and passes the rest. The
// followed-creators list stands beside the log view, right of a bar that moves its left edge.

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
    int avg_char_width = 0;  // the window's font's average character
    int check_width = 0;     // a check box's box
    int spin_width = 0;      // the number box's arrows
    // The widths of the texts in the window's font.
    int user_id_label = 0;
    int max_pages_label = 0;
    int start_text = 0;
    int stop_text = 0;
    int sync_text = 0;
    int jobs_label = 0;
    int open_dir_text = 0;
    // The followed-creators list: the width it is to have (0: no list), and the widths of its
    // buttons' texts.
    int follow_width = 0;
    int follow_text = 0;
    int unfollow_text = 0;
    int sync_all_text = 0;
};

struct WindowLayout {
    Rect user_id_label, user_id_entry, max_pages_label, max_pages_entry, start_btn, stop_btn;
    Rect sync_check, jobs_label, jobs_box, open_dir_btn;
    Rect log_view;
    // Empty without a list. The list's width is the one asked for, held between what its
    // buttons need and what leaves the log view its least width.
    Rect splitter;
    Rect follow_list, follow_name_entry, follow_btn, unfollow_btn, sync_all_btn;
};

// `logical` pixels at 96 DPI, at `dpi`, rounded to the nearest pixel.
int scale(int logical, int dpi);

WindowLayout compute_layout(const LayoutInput& input);
