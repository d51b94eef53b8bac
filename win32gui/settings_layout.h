#pragma once

#include <functional>

// Where the 设置 dialog's controls go, from what its texts measure in the dialog's font at its
// DPI (device pixels). The dialog is as large as its controls need and no larger: labels in a
// column of their own at the left, each line's controls beside its label, the buttons and the
// line for the outcome at the bottom. Every control is as wide as its measured text and its
// padding, so a wider font widens the dialog, never cuts a text.

#include "win32gui/layout.h"

struct SettingsLayoutInput {
    int dpi = 96;
    int text_height = 0;     // a line of the dialog's font
    int avg_char_width = 0;  // its average Latin letter: the entries hold paths and numbers
    int check_width = 0;     // a check box's (and a radio button's) box
    int spin_width = 0;      // a number box's arrows
    int edge = 0;            // a sunken edge's thickness, around the paste box's lines
    // The widths of the texts in the dialog's font.
    int save_folder_label = 0;
    int browse_text = 0;
    int cookie_label = 0;
    int paste_text = 0;
    int file_text = 0;
    int firefox_text = 0;
    int firefox_widest = 0;  // the widest entry of the Firefox list
    int interval_label = 0;
    int jobs_label = 0;
    int retries_label = 0;
    int sidecars_label = 0;
    int info_text = 0;
    int cover_text = 0;
    int nfo_text = 0;
    int save_text = 0;
    int check_login_text = 0;
    int cancel_text = 0;
    int checking_text = 0;  // the outcome line while a check runs
};

struct SettingsLayout {
    Rect save_folder_label, save_folder_entry, save_folder_browse, save_folder_preview;
    Rect cookie_label, paste_radio, file_radio, firefox_radio;
    Rect paste_box, paste_status;
    Rect cookies_file_entry, cookies_file_browse;
    Rect firefox_list;
    Rect interval_label, interval_box, jobs_label, jobs_box, retries_label, retries_box;
    Rect sidecars_label, info_check, cover_check, nfo_check;
    Rect save_btn, check_login_btn, cancel_btn, outcome;
    // The client area that holds them all.
    int width = 0;
    int height = 0;
};

// Fills the widths of the dialog's texts in `in`, each measured by `width_of` in the dialog's
// font; the Firefox list's widest entry is its own default entry's width until its entries
// are measured.
void measure_settings_texts(SettingsLayoutInput& in, const std::function<int(const char* text)>& width_of);

SettingsLayout compute_settings_layout(const SettingsLayoutInput& input);
