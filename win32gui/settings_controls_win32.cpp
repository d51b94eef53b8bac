#include "win32gui/settings_controls_win32.h"

#include <commctrl.h>

#include <algorithm>
#include <limits>
#include <utility>

#include "config/run_keys.h"
#include "util/wide_text_win32.h"
#include "win32gui/control_ids.h"
#include "win32gui/dpi_win32.h"
#include "win32gui/main_window_win32.h"
#include "win32gui/paste_box_win32.h"
#include "win32gui/settings_layout.h"
#include "window/crawl_choices.h"

namespace {

struct ControlSpec {
    int id;
    const wchar_t* window_class;
    const char* text;
    DWORD style;
    DWORD ex_style = 0;
};

constexpr DWORD LABEL = SS_LEFT | SS_NOPREFIX;
constexpr DWORD ENTRY = WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL;
constexpr DWORD BUTTON = WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON;
constexpr DWORD ARROWS = UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS;

// In the order Tab follows. A group (WS_GROUP) begins at each control that takes the focus on
// its own; the radio buttons are one group, which the arrow keys move in, and the check boxes
// another.
const ControlSpec CONTROLS[] = {
    {ID_SETTINGS_FOLDER_LABEL, L"STATIC", SAVE_FOLDER_LABEL, LABEL},
    {ID_SETTINGS_FOLDER_ENTRY, L"EDIT", "", ENTRY, WS_EX_CLIENTEDGE},
    {ID_SETTINGS_FOLDER_BROWSE, L"BUTTON", BROWSE_TEXT, BUTTON},
    {ID_SETTINGS_FOLDER_PREVIEW, L"STATIC", "", LABEL | SS_PATHELLIPSIS},
    {ID_SETTINGS_COOKIE_LABEL, L"STATIC", COOKIE_LABEL, LABEL},
    {ID_SETTINGS_PASTE_RADIO, L"BUTTON", COOKIE_PASTE_TEXT, WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON},
    {ID_SETTINGS_FILE_RADIO, L"BUTTON", COOKIE_FILE_TEXT, BS_AUTORADIOBUTTON},
    {ID_SETTINGS_FIREFOX_RADIO, L"BUTTON", COOKIE_FIREFOX_TEXT, BS_AUTORADIOBUTTON},
    {ID_SETTINGS_PASTE_BOX, L"EDIT", "",
     WS_TABSTOP | WS_GROUP | WS_VSCROLL | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL, WS_EX_CLIENTEDGE},
    {ID_SETTINGS_PASTE_STATUS, L"STATIC", "", LABEL},
    {ID_SETTINGS_FILE_ENTRY, L"EDIT", "", ENTRY, WS_EX_CLIENTEDGE},
    {ID_SETTINGS_FILE_BROWSE, L"BUTTON", BROWSE_TEXT, BUTTON},
    {ID_SETTINGS_FIREFOX_LIST, WC_COMBOBOXW, "", WS_TABSTOP | WS_GROUP | WS_VSCROLL | CBS_DROPDOWNLIST},
    {ID_SETTINGS_INTERVAL_LABEL, L"STATIC", INTERVAL_LABEL, LABEL},
    {ID_SETTINGS_INTERVAL_BOX, L"EDIT", "", ENTRY, WS_EX_CLIENTEDGE},
    {ID_SETTINGS_INTERVAL_SPIN, UPDOWN_CLASSW, "", ARROWS},
    {ID_SETTINGS_JOBS_LABEL, L"STATIC", JOBS_SETTING_LABEL, LABEL},
    {ID_SETTINGS_JOBS_BOX, L"EDIT", "", ENTRY | ES_NUMBER, WS_EX_CLIENTEDGE},
    {ID_SETTINGS_JOBS_SPIN, UPDOWN_CLASSW, "", ARROWS | UDS_SETBUDDYINT},
    {ID_SETTINGS_RETRIES_LABEL, L"STATIC", RETRIES_LABEL, LABEL},
    {ID_SETTINGS_RETRIES_BOX, L"EDIT", "", ENTRY | ES_NUMBER, WS_EX_CLIENTEDGE},
    {ID_SETTINGS_RETRIES_SPIN, UPDOWN_CLASSW, "", ARROWS | UDS_SETBUDDYINT},
    {ID_SETTINGS_SIDECARS_LABEL, L"STATIC", SIDECARS_LABEL, LABEL},
    {ID_SETTINGS_INFO_CHECK, L"BUTTON", SIDECAR_INFO_TEXT, WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX},
    {ID_SETTINGS_COVER_CHECK, L"BUTTON", SIDECAR_COVER_TEXT, WS_TABSTOP | BS_AUTOCHECKBOX},
    {ID_SETTINGS_NFO_CHECK, L"BUTTON", SIDECAR_NFO_TEXT, WS_TABSTOP | BS_AUTOCHECKBOX},
    {ID_SETTINGS_SAVE_BTN, L"BUTTON", SAVE_TEXT, WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON},
    {ID_SETTINGS_CHECK_LOGIN_BTN, L"BUTTON", CHECK_LOGIN_TEXT, WS_TABSTOP | BS_PUSHBUTTON},
    {ID_SETTINGS_CANCEL_BTN, L"BUTTON", CANCEL_TEXT, WS_TABSTOP | BS_PUSHBUTTON},
    {ID_SETTINGS_OUTCOME, L"STATIC", "", LABEL},
};

// Where each control goes. The arrows take their place on their box's edge themselves.
const std::pair<int, Rect SettingsLayout::*> PLACES[] = {
    {ID_SETTINGS_FOLDER_LABEL, &SettingsLayout::save_folder_label},
    {ID_SETTINGS_FOLDER_ENTRY, &SettingsLayout::save_folder_entry},
    {ID_SETTINGS_FOLDER_BROWSE, &SettingsLayout::save_folder_browse},
    {ID_SETTINGS_FOLDER_PREVIEW, &SettingsLayout::save_folder_preview},
    {ID_SETTINGS_COOKIE_LABEL, &SettingsLayout::cookie_label},
    {ID_SETTINGS_PASTE_RADIO, &SettingsLayout::paste_radio},
    {ID_SETTINGS_FILE_RADIO, &SettingsLayout::file_radio},
    {ID_SETTINGS_FIREFOX_RADIO, &SettingsLayout::firefox_radio},
    {ID_SETTINGS_PASTE_BOX, &SettingsLayout::paste_box},
    {ID_SETTINGS_PASTE_STATUS, &SettingsLayout::paste_status},
    {ID_SETTINGS_FILE_ENTRY, &SettingsLayout::cookies_file_entry},
    {ID_SETTINGS_FILE_BROWSE, &SettingsLayout::cookies_file_browse},
    {ID_SETTINGS_INTERVAL_LABEL, &SettingsLayout::interval_label},
    {ID_SETTINGS_INTERVAL_BOX, &SettingsLayout::interval_box},
    {ID_SETTINGS_JOBS_LABEL, &SettingsLayout::jobs_label},
    {ID_SETTINGS_JOBS_BOX, &SettingsLayout::jobs_box},
    {ID_SETTINGS_RETRIES_LABEL, &SettingsLayout::retries_label},
    {ID_SETTINGS_RETRIES_BOX, &SettingsLayout::retries_box},
    {ID_SETTINGS_SIDECARS_LABEL, &SettingsLayout::sidecars_label},
    {ID_SETTINGS_INFO_CHECK, &SettingsLayout::info_check},
    {ID_SETTINGS_COVER_CHECK, &SettingsLayout::cover_check},
    {ID_SETTINGS_NFO_CHECK, &SettingsLayout::nfo_check},
    {ID_SETTINGS_SAVE_BTN, &SettingsLayout::save_btn},
    {ID_SETTINGS_CHECK_LOGIN_BTN, &SettingsLayout::check_login_btn},
    {ID_SETTINGS_CANCEL_BTN, &SettingsLayout::cancel_btn},
    {ID_SETTINGS_OUTCOME, &SettingsLayout::outcome},
};

constexpr std::pair<int, int> BOX_ARROWS[] = {{ID_SETTINGS_INTERVAL_BOX, ID_SETTINGS_INTERVAL_SPIN},
                                              {ID_SETTINGS_JOBS_BOX, ID_SETTINGS_JOBS_SPIN},
                                              {ID_SETTINGS_RETRIES_BOX, ID_SETTINGS_RETRIES_SPIN}};

constexpr int LIST_LINES = 8;  // the Firefox list's entries shown at once when it drops down

SettingsLayoutInput measure_settings(const SettingsDialog& d) {
    SettingsLayoutInput in;
    in.dpi = static_cast<int>(d.dpi);
    const HDC dc = GetDC(d.hwnd);
    const HGDIOBJ old = SelectObject(dc, d.font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    in.text_height = metrics.tmHeight;
    in.avg_char_width = average_latin_width(dc);
    measure_settings_texts(in, [&](const char* text) { return text_width(dc, text); });
    const HWND list = settings_item(d, ID_SETTINGS_FIREFOX_LIST);
    const auto entries = static_cast<int>(SendMessageW(list, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < entries; ++i)
        in.firefox_widest = std::max(in.firefox_widest, text_width(dc, list_entry_text(list, i)));
    SelectObject(dc, old);
    ReleaseDC(d.hwnd, dc);
    in.check_width = metric_for_dpi(SM_CXMENUCHECK, d.dpi);
    in.spin_width = metric_for_dpi(SM_CXVSCROLL, d.dpi);
    in.edge = metric_for_dpi(SM_CYEDGE, d.dpi);
    return in;
}

}  // namespace

SettingsDialog::SettingsDialog(MainWindow& main)
    : main(main), login_check([&main](std::function<void()> task) { main.queue.post(std::move(task)); }) {}

HWND settings_item(const SettingsDialog& d, int id) { return GetDlgItem(d.hwnd, id); }

void create_settings_controls(SettingsDialog& d) {
    for (const ControlSpec& c : CONTROLS) {
        CreateWindowExW(c.ex_style, c.window_class, utf8_to_utf16(c.text).c_str(), WS_CHILD | WS_VISIBLE | c.style, 0,
                        0, 0, 0, d.hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)),
                        GetModuleHandleW(nullptr), nullptr);
    }
    make_paste_box(settings_item(d, ID_SETTINGS_PASTE_BOX), PASTE_HINT);
    // The interval's arrows step it by half a second themselves; their own position counts
    // nothing, but a range from low to high makes the upper arrow the one that adds.
    SendMessageW(settings_item(d, ID_SETTINGS_INTERVAL_SPIN), UDM_SETRANGE32, 0, std::numeric_limits<short>::max());
    SendMessageW(settings_item(d, ID_SETTINGS_JOBS_SPIN), UDM_SETRANGE32, MIN_JOBS, MAX_JOBS);
    SendMessageW(settings_item(d, ID_SETTINGS_RETRIES_SPIN), UDM_SETRANGE32, 0, MAX_RETRIES);
    for (const auto& [box, arrows] : BOX_ARROWS)
        SendMessageW(settings_item(d, arrows), UDM_SETBUDDY, reinterpret_cast<WPARAM>(settings_item(d, box)), 0);
}

void apply_settings_font(SettingsDialog& d) {
    const HFONT old = d.font;
    d.font = create_ui_font(d.dpi);
    for (const ControlSpec& c : CONTROLS)
        SendMessageW(settings_item(d, c.id), WM_SETFONT, reinterpret_cast<WPARAM>(d.font), TRUE);
    if (old) DeleteObject(old);
}

SIZE apply_settings_layout(SettingsDialog& d) {
    const SettingsLayout layout = compute_settings_layout(measure_settings(d));
    for (const auto& [id, place] : PLACES) {
        const Rect& r = layout.*place;
        MoveWindow(settings_item(d, id), r.x, r.y, r.width, r.height, TRUE);
    }
    // A drop-down list's height is that of its field and its list together; the field is made
    // as tall as the entries.
    const HWND list = settings_item(d, ID_SETTINGS_FIREFOX_LIST);
    const Rect& field = layout.firefox_list;
    MoveWindow(list, field.x, field.y, field.width, field.height * (LIST_LINES + 1), TRUE);
    RECT shown{};
    GetWindowRect(list, &shown);
    const int frame = static_cast<int>(shown.bottom - shown.top) -
                      static_cast<int>(SendMessageW(list, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    SendMessageW(list, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), std::max(1, field.height - frame));
    for (const auto& [box, arrows] : BOX_ARROWS)
        SendMessageW(settings_item(d, arrows), UDM_SETBUDDY, reinterpret_cast<WPARAM>(settings_item(d, box)), 0);
    return {layout.width, layout.height};
}
