#include "win32gui/layout.h"

#include <algorithm>

#include "window/window_texts.h"

namespace {

constexpr int CONTROL_PADDING = 8;   // an entry's or a button's frame and inner margin, above and below
constexpr int BUTTON_PADDING = 24;   // a button's room left and right of its text
constexpr int MIN_BUTTON_WIDTH = 75;
constexpr int CHECK_GAP = 6;         // between a check box's box and its text
constexpr int JOBS_CHARS = 3;
constexpr int HOURS_CHARS = 3;       // up to 168
constexpr int SPLITTER_WIDTH = 6;    // the bar between the log view and the list
constexpr int PANEL_SPACING = 6;     // between the list's parts
constexpr int MIN_LOG_WIDTH = 100;   // what dragging the list wider leaves the log view
constexpr int MIN_LOG_HEIGHT = 60;   // a few lines of the log view, at the least window height
constexpr int MIN_LIST_ROWS = 2;     // the list's header and a row, at the least window height
// What a list view's header and its cells need beside the text: the header's margins of
// three edges on either side and its divider, a cell's margins left and right.
constexpr int HEADER_PADDING = 16;
constexpr int CELL_PADDING = 16;

struct Scaled {
    int dpi;
    int operator()(int logical) const { return scale(logical, dpi); }
};

// A control `height` high, centred in a row that begins at `row_top` and is `row_height` high.
int centred(int row_top, int row_height, int height) { return row_top + (row_height - height) / 2; }

}  // namespace

int scale(int logical, int dpi) { return (logical * dpi + 48) / 96; }

int control_height(int text_height, int dpi) { return text_height + scale(CONTROL_PADDING, dpi); }

int button_width(int text, int dpi) { return std::max(text + scale(BUTTON_PADDING, dpi), scale(MIN_BUTTON_WIDTH, dpi)); }

int entry_width(int chars, int avg_char_width, int dpi) { return chars * avg_char_width + scale(CONTROL_PADDING, dpi); }

int check_width(int box, int text, int dpi) { return box + scale(CHECK_GAP, dpi) + text; }

std::vector<int> column_widths(std::span<const ColumnTexts> columns, int room, int dpi) {
    std::vector<int> widths;
    int used = 0;
    for (const ColumnTexts& c : columns) {
        widths.push_back(std::max(c.title + scale(HEADER_PADDING, dpi), c.widest_cell + scale(CELL_PADDING, dpi)));
        used += widths.back();
    }
    if (!widths.empty()) widths.back() += std::max(0, room - used);
    return widths;
}

WindowLayout compute_layout(const LayoutInput& in) {
    const Scaled s{in.dpi};
    WindowLayout out;
    const int control_height = ::control_height(in.text_height, in.dpi);
    const auto button_width = [&](int text) { return ::button_width(text, in.dpi); };
    const auto entry_width = [&](int chars) { return ::entry_width(chars, in.avg_char_width, in.dpi); };

    // The input row: a frame margin, then cells with their spacing on every side; each element
    // against its cell's left edge, the buttons centred in theirs.
    const int row_top = in.area.y + s(FRAME_MARGIN);
    const int row_height = control_height + 2 * std::max(s(CELL_SPACING), s(BUTTON_SPACING_Y));
    int x = in.area.x + s(FRAME_MARGIN);
    const auto cell = [&](int width, int height, int spacing_x) {
        const Rect r{x + spacing_x, centred(row_top, row_height, height), width, height};
        x += width + 2 * spacing_x;
        return r;
    };
    out.user_id_label = cell(in.user_id_label, in.text_height, s(CELL_SPACING));
    out.user_id_entry = cell(entry_width(USER_ID_CHARS), control_height, s(CELL_SPACING));
    out.max_pages_label = cell(in.max_pages_label, in.text_height, s(CELL_SPACING));
    out.max_pages_entry = cell(entry_width(MAX_PAGES_CHARS), control_height, s(CELL_SPACING));
    out.start_btn = cell(button_width(in.start_text), control_height, s(BUTTON_SPACING_X));
    out.stop_btn = cell(button_width(in.stop_text), control_height, s(BUTTON_SPACING_X));
    const int row_right = x + s(FRAME_MARGIN);
    const int frame_bottom = row_top + row_height + s(FRAME_MARGIN);

    // The choices, lined up under the row's first label.
    x = in.area.x + s(FRAME_MARGIN + CELL_SPACING);
    const int choices_top = frame_bottom;
    const auto choice = [&](int width, int height, int gap_after) {
        const Rect r{x, centred(choices_top, control_height, height), width, height};
        x += width + gap_after;
        return r;
    };
    out.sync_check = choice(in.check_width + s(CHECK_GAP) + in.sync_text, control_height, s(CHOICE_SPACING));
    out.jobs_label = choice(in.jobs_label, in.text_height, 0);
    out.jobs_box = choice(entry_width(JOBS_CHARS) + in.spin_width, control_height, s(CHOICE_SPACING));
    out.open_dir_btn = choice(button_width(in.open_dir_text), control_height, s(BUTTON_SPACING_X));
    out.settings_btn = choice(button_width(in.settings_text), control_height, 0);
    // The choices end with their own frame margin, as the row does; a choice added at their
    // end widens the least width with them.
    const int choices_right = x + s(FRAME_MARGIN);

    // The unattended line under the choices, lined up with them: 自动同步, 每 [N] 小时 with the
    // cells' spacing, then 开机自动启动 a choice's spacing away.
    x = in.area.x + s(FRAME_MARGIN + CELL_SPACING);
    const int unattended_top = choices_top + control_height + s(CELL_SPACING);
    const auto unattended = [&](int width, int height, int gap_after) {
        const Rect r{x, centred(unattended_top, control_height, height), width, height};
        x += width + gap_after;
        return r;
    };
    out.auto_sync_check =
        unattended(in.check_width + s(CHECK_GAP) + in.auto_sync_text, control_height, s(CELL_SPACING));
    out.every_label = unattended(in.every_text, in.text_height, s(CELL_SPACING));
    out.hours_box = unattended(entry_width(HOURS_CHARS) + in.spin_width, control_height, s(CELL_SPACING));
    out.hours_label = unattended(in.hours_text, in.text_height, s(CHOICE_SPACING));
    out.autostart_check = unattended(in.check_width + s(CHECK_GAP) + in.autostart_text, control_height, 0);
    const int unattended_right = x + s(FRAME_MARGIN);

    // The log view takes the rest, with its spacing on every side; the list, when there is
    // one, takes its column from the right of it.
    const int log_top = unattended_top + control_height + s(LOG_SPACING);
    const int log_height = std::max(0, in.area.bottom() - s(LOG_SPACING) - log_top);
    const int room = std::max(0, in.area.width - 2 * s(LOG_SPACING));
    int panel_width = 0;
    int splitter_width = 0;
    int least_panel_width = 0;
    if (in.follow_width > 0) {
        splitter_width = s(SPLITTER_WIDTH);
        least_panel_width = std::max(
            button_width(in.follow_text) + s(PANEL_SPACING) + button_width(in.unfollow_text),
            button_width(in.sync_all_text));
        const int most = std::max(least_panel_width, room - splitter_width - s(MIN_LOG_WIDTH));
        panel_width = std::clamp(in.follow_width, least_panel_width, most);
    }

    // The least area: the widest of the row, the two lines of choices, and the log view at its
    // least with the list at its least beside it; in height, the rows and then the log view's
    // least or the list's (its buttons under two lines of list), whichever is more.
    const int least_log_row = 2 * s(LOG_SPACING) + s(MIN_LOG_WIDTH) + splitter_width + least_panel_width;
    out.least_width =
        std::max({row_right - in.area.x, choices_right - in.area.x, unattended_right - in.area.x, least_log_row});
    const int least_panel_height = in.follow_width > 0
        ? MIN_LIST_ROWS * control_height + 3 * (s(PANEL_SPACING) + control_height)
        : 0;
    out.least_height = log_top - in.area.y + std::max(s(MIN_LOG_HEIGHT), least_panel_height) + s(LOG_SPACING);

    out.log_view = {in.area.x + s(LOG_SPACING), log_top, std::max(0, room - splitter_width - panel_width), log_height};
    if (panel_width == 0) return out;

    out.splitter = {out.log_view.right(), log_top, splitter_width, log_height};
    // From the bottom up: 同步全部, then 关注 and 取消关注 side by side, then the name entry;
    // the list above takes what is left.
    const int panel_x = out.splitter.right();
    const int bottom = log_top + log_height;
    out.sync_all_btn = {panel_x, bottom - control_height, panel_width, control_height};
    const int half = (panel_width - s(PANEL_SPACING)) / 2;
    const int buttons_y = out.sync_all_btn.y - s(PANEL_SPACING) - control_height;
    out.follow_btn = {panel_x, buttons_y, half, control_height};
    out.unfollow_btn = {panel_x + half + s(PANEL_SPACING), buttons_y, panel_width - half - s(PANEL_SPACING),
                        control_height};
    out.follow_name_entry = {panel_x, buttons_y - s(PANEL_SPACING) - control_height, panel_width, control_height};
    out.follow_list = {panel_x, log_top, panel_width,
                       std::max(0, out.follow_name_entry.y - s(PANEL_SPACING) - log_top)};
    return out;
}
