#include "win32gui/settings_layout.h"

#include <algorithm>
#include <initializer_list>

#include "window/settings_form.h"
#include "window/settings_measures.h"
#include "window/window_texts.h"

namespace {

constexpr int LABEL_GAP = 8;       // between the label column and the controls beside it
constexpr int INNER_GAP = 6;       // between an entry and its 浏览…, and between the buttons
constexpr int LINE_GAP = 4;        // between a control and the line or control that goes with it
constexpr int SECTION_GAP = 10;    // between the lines of different labels
constexpr int BUTTONS_GAP = 14;    // above the buttons
constexpr int STATUS_LINES = 2;    // the line under the paste box, and the outcome, may wrap once
constexpr int INTERVAL_CHARS = 6;  // "3600.5"
constexpr int COUNT_CHARS = 3;
constexpr int LIST_CHARS = 24;     // the Firefox list at its narrowest
constexpr int OUTCOME_CHARS = 36;  // "[OK] 登录有效：… 第 1 页有 N 个视频" for a usual id

int sum(std::initializer_list<int> widths) {
    int total = 0;
    for (const int w : widths) total += w;
    return total;
}

// A control `height` high, centred on a line that begins at `top` and is `line` high.
Rect on_line(int x, int top, int line, int width, int height) { return {x, top + (line - height) / 2, width, height}; }

// One of the controls placed one after another along a line.
struct Item {
    Rect* rect;
    int width;
    int height;
    int gap_after;
};

// Places `items` from `x` on; returns where the last one's gap ends.
int along(int x, int top, int line, std::initializer_list<Item> items) {
    for (const Item& item : items) {
        *item.rect = on_line(x, top, line, item.width, item.height);
        x += item.width + item.gap_after;
    }
    return x;
}

}  // namespace

void measure_settings_texts(SettingsLayoutInput& in, const std::function<int(const char* text)>& width_of) {
    in.save_folder_label = width_of(SAVE_FOLDER_LABEL);
    in.browse_text = width_of(BROWSE_TEXT);
    in.cookie_label = width_of(COOKIE_LABEL);
    in.paste_text = width_of(COOKIE_PASTE_TEXT);
    in.file_text = width_of(COOKIE_FILE_TEXT);
    in.firefox_text = width_of(COOKIE_FIREFOX_TEXT);
    in.firefox_widest = width_of(FIREFOX_DEFAULT_PROFILE);
    in.interval_label = width_of(INTERVAL_LABEL);
    in.jobs_label = width_of(JOBS_SETTING_LABEL);
    in.retries_label = width_of(RETRIES_LABEL);
    in.sidecars_label = width_of(SIDECARS_LABEL);
    in.info_text = width_of(SIDECAR_INFO_TEXT);
    in.cover_text = width_of(SIDECAR_COVER_TEXT);
    in.nfo_text = width_of(SIDECAR_NFO_TEXT);
    in.save_text = width_of(SAVE_TEXT);
    in.check_login_text = width_of(CHECK_LOGIN_TEXT);
    in.cancel_text = width_of(CANCEL_TEXT);
    in.checking_text = width_of(CHECKING_LOGIN_TEXT);
}

SettingsLayout compute_settings_layout(const SettingsLayoutInput& in) {
    const auto s = [&](int logical) { return scale(logical, in.dpi); };
    const int ch = control_height(in.text_height, in.dpi);
    const int th = in.text_height;
    const auto entry = [&](int chars) { return entry_width(chars, in.avg_char_width, in.dpi); };
    const auto check = [&](int text) { return check_width(in.check_width, text, in.dpi); };
    const int spacing = s(CHOICE_SPACING);
    SettingsLayout out;

    // The widths first: the label column, and the widest of the lines beside it.
    const int labels = std::max({in.save_folder_label, in.cookie_label, in.interval_label, in.sidecars_label});
    const int browse = button_width(in.browse_text, in.dpi);
    const int radios[] = {check(in.paste_text), check(in.file_text), check(in.firefox_text)};
    const int checks[] = {check(in.info_text), check(in.cover_text), check(in.nfo_text)};
    const int interval_box = entry(INTERVAL_CHARS) + in.spin_width;
    const int count_box = entry(COUNT_CHARS) + in.spin_width;
    const int list = std::max(entry(LIST_CHARS), entry(0) + in.firefox_widest + in.spin_width);
    // The folder's and the file's entries share a width, each with its 浏览… at the right edge.
    const int beside = std::max({
        entry(std::max(SETTINGS_FOLDER_CHARS, SETTINGS_FILE_CHARS)) + s(INNER_GAP) + browse,
        entry(PASTE_BOX_CHARS),
        sum({radios[0], radios[1], radios[2], 2 * spacing}),
        sum({interval_box, spacing, in.jobs_label, count_box, spacing, in.retries_label, count_box}),
        sum({checks[0], checks[1], checks[2], 2 * spacing}),
        list,
    });
    const int buttons[] = {button_width(in.save_text, in.dpi), button_width(in.check_login_text, in.dpi),
                           button_width(in.cancel_text, in.dpi)};
    const int buttons_width = sum({buttons[0], buttons[1], buttons[2], 2 * s(INNER_GAP)});
    const int outcome_least = std::max(entry(OUTCOME_CHARS), in.checking_text);
    const int inner = std::max(labels + s(LABEL_GAP) + beside, buttons_width + s(SECTION_GAP) + outcome_least);

    const int left = s(FRAME_MARGIN);
    const int right = left + inner;
    const int x = left + labels + s(LABEL_GAP);  // where the controls beside the labels begin
    const int room = right - x;
    const int entry_room = room - s(INNER_GAP) - browse;
    int y = s(FRAME_MARGIN);
    const auto label = [&](int width) { return on_line(left, y, ch, width, th); };

    out.save_folder_label = label(in.save_folder_label);
    out.save_folder_entry = {x, y, entry_room, ch};
    out.save_folder_browse = {right - browse, y, browse, ch};
    y += ch + s(LINE_GAP);
    out.save_folder_preview = {x, y, room, th};
    y += th + s(SECTION_GAP);

    out.cookie_label = label(in.cookie_label);
    along(x, y, ch, {{&out.paste_radio, radios[0], ch, spacing}, {&out.file_radio, radios[1], ch, spacing},
                     {&out.firefox_radio, radios[2], ch, 0}});
    y += ch + s(LINE_GAP);
    // Exactly so many lines inside its edge: no sliver of a further line under the last.
    out.paste_box = {x, y, room, PASTE_BOX_LINES * th + 2 * in.edge};
    y += out.paste_box.height + s(LINE_GAP);
    out.paste_status = {x, y, room, STATUS_LINES * th};
    y += out.paste_status.height + s(LINE_GAP);
    out.cookies_file_entry = {x, y, entry_room, ch};
    out.cookies_file_browse = {right - browse, y, browse, ch};
    y += ch + s(LINE_GAP);
    out.firefox_list = {x, y, list, ch};
    y += ch + s(SECTION_GAP);

    out.interval_label = label(in.interval_label);
    along(x, y, ch, {{&out.interval_box, interval_box, ch, spacing}, {&out.jobs_label, in.jobs_label, th, 0},
                     {&out.jobs_box, count_box, ch, spacing}, {&out.retries_label, in.retries_label, th, 0},
                     {&out.retries_box, count_box, ch, 0}});
    y += ch + s(SECTION_GAP);

    out.sidecars_label = label(in.sidecars_label);
    along(x, y, ch, {{&out.info_check, checks[0], ch, spacing}, {&out.cover_check, checks[1], ch, spacing},
                     {&out.nfo_check, checks[2], ch, 0}});
    y += ch + s(BUTTONS_GAP);

    // The buttons from the left, the outcome beside them taking the rest of the width.
    const int line = std::max(ch, STATUS_LINES * th);
    const int outcome_x = along(left, y, line, {{&out.save_btn, buttons[0], ch, s(INNER_GAP)},
                                                {&out.check_login_btn, buttons[1], ch, s(INNER_GAP)},
                                                {&out.cancel_btn, buttons[2], ch, s(SECTION_GAP)}});
    out.outcome = on_line(outcome_x, y, line, right - outcome_x, STATUS_LINES * th);
    y += line;

    out.width = right + s(FRAME_MARGIN);
    out.height = y + s(FRAME_MARGIN);
    return out;
}
