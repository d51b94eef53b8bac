#include "win32gui/settings_controls_win32.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "config/run_keys.h"
#include "util/wide_text_win32.h"
#include "win32gui/control_ids.h"
#include "win32gui/dpi_win32.h"
#include "win32gui/main_window_win32.h"
#include "win32gui/number_box_text.h"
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

constexpr std::pair<int, CookieChoice> SOURCES[] = {{ID_SETTINGS_PASTE_RADIO, CookieChoice::Paste},
                                                    {ID_SETTINGS_FILE_RADIO, CookieChoice::File},
                                                    {ID_SETTINGS_FIREFOX_RADIO, CookieChoice::Firefox}};

constexpr int LIST_LINES = 8;  // the Firefox list's entries shown at once when it drops down

void set_text(HWND control, std::string_view utf8) { SetWindowTextW(control, utf8_to_utf16(utf8).c_str()); }

bool is_checked(HWND control) { return SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void set_checked(HWND control, bool checked) {
    SendMessageW(control, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

std::string list_text(HWND list, int index) {
    const auto length = SendMessageW(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return utf16_to_utf8(text);
}

// The Firefox list: the default profile, the profiles found here, and the one config.yaml
// names when it is none of them, so that it stays chosen.
void fill_firefox_list(HWND list, const std::string& chosen) {
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    std::vector<std::string> names{FIREFOX_DEFAULT_PROFILE};
    for (std::string& name : firefox_profile_names()) names.push_back(std::move(name));
    if (!chosen.empty() && std::find(names.begin() + 1, names.end(), chosen) == names.end()) names.push_back(chosen);
    for (const std::string& name : names)
        SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(utf8_to_utf16(name).c_str()));
    const auto at = chosen.empty() ? names.begin() : std::find(names.begin() + 1, names.end(), chosen);
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(at - names.begin()), 0);
}

// The source whose radio button is checked; 粘贴 while none is.
CookieChoice chosen_source(const SettingsDialog& d) {
    for (const auto& [id, choice] : SOURCES)
        if (is_checked(settings_item(d, id))) return choice;
    return CookieChoice::Paste;
}

SettingsLayoutInput measure_settings(const SettingsDialog& d) {
    SettingsLayoutInput in;
    in.dpi = static_cast<int>(d.dpi);
    const HDC dc = GetDC(d.hwnd);
    const HGDIOBJ old = SelectObject(dc, d.font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    in.text_height = metrics.tmHeight;
    in.avg_char_width = average_latin_width(dc);
    const auto m = [&](const char* text) { return text_width(dc, text); };
    in.save_folder_label = m(SAVE_FOLDER_LABEL);
    in.browse_text = m(BROWSE_TEXT);
    in.cookie_label = m(COOKIE_LABEL);
    in.paste_text = m(COOKIE_PASTE_TEXT);
    in.file_text = m(COOKIE_FILE_TEXT);
    in.firefox_text = m(COOKIE_FIREFOX_TEXT);
    const HWND list = settings_item(d, ID_SETTINGS_FIREFOX_LIST);
    const auto entries = static_cast<int>(SendMessageW(list, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < entries; ++i) in.firefox_widest = std::max(in.firefox_widest, text_width(dc, list_text(list, i)));
    in.interval_label = m(INTERVAL_LABEL);
    in.jobs_label = m(JOBS_SETTING_LABEL);
    in.retries_label = m(RETRIES_LABEL);
    in.sidecars_label = m(SIDECARS_LABEL);
    in.info_text = m(SIDECAR_INFO_TEXT);
    in.cover_text = m(SIDECAR_COVER_TEXT);
    in.nfo_text = m(SIDECAR_NFO_TEXT);
    in.save_text = m(SAVE_TEXT);
    in.check_login_text = m(CHECK_LOGIN_TEXT);
    in.cancel_text = m(CANCEL_TEXT);
    in.checking_text = m(CHECKING_LOGIN_TEXT);
    SelectObject(dc, old);
    ReleaseDC(d.hwnd, dc);
    in.check_width = metric_for_dpi(SM_CXMENUCHECK, d.dpi);
    in.spin_width = metric_for_dpi(SM_CXVSCROLL, d.dpi);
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

void show_settings_form(SettingsDialog& d, const SettingsForm& form) {
    set_text(settings_item(d, ID_SETTINGS_FOLDER_ENTRY), form.save_folder);
    set_text(settings_item(d, ID_SETTINGS_PASTE_BOX), form.pasted);
    set_text(settings_item(d, ID_SETTINGS_FILE_ENTRY), form.cookies_file);
    fill_firefox_list(settings_item(d, ID_SETTINGS_FIREFOX_LIST), form.firefox_profile);
    set_text(settings_item(d, ID_SETTINGS_INTERVAL_BOX), decimal_text(form.interval));
    SendMessageW(settings_item(d, ID_SETTINGS_JOBS_SPIN), UDM_SETPOS32, 0, form.concurrent_downloads);
    SendMessageW(settings_item(d, ID_SETTINGS_RETRIES_SPIN), UDM_SETPOS32, 0, form.retries);
    set_checked(settings_item(d, ID_SETTINGS_INFO_CHECK), form.sidecars.info_json);
    set_checked(settings_item(d, ID_SETTINGS_COVER_CHECK), form.sidecars.cover);
    set_checked(settings_item(d, ID_SETTINGS_NFO_CHECK), form.sidecars.nfo);
    for (const auto& [id, choice] : SOURCES) set_checked(settings_item(d, id), choice == form.cookie_choice);
    cookie_choice_changed(d);
    folder_changed(d);
    paste_changed(d);
}

SettingsForm read_settings_controls(const SettingsDialog& d) {
    SettingsForm form = d.before;
    form.save_folder = control_text(settings_item(d, ID_SETTINGS_FOLDER_ENTRY));
    form.cookie_choice = chosen_source(d);
    // The box's lines end in "\r\n", as every edit control's do.
    std::string pasted = control_text(settings_item(d, ID_SETTINGS_PASTE_BOX));
    std::erase(pasted, '\r');
    form.pasted = std::move(pasted);
    form.cookies_file = control_text(settings_item(d, ID_SETTINGS_FILE_ENTRY));
    const HWND list = settings_item(d, ID_SETTINGS_FIREFOX_LIST);
    const auto profile = static_cast<int>(SendMessageW(list, CB_GETCURSEL, 0, 0));
    form.firefox_profile = profile > 0 ? list_text(list, profile) : std::string();
    // A text that holds no number is a value out of range: saving then says what is allowed.
    form.interval = read_decimal(control_text(settings_item(d, ID_SETTINGS_INTERVAL_BOX))).value_or(std::nan(""));
    form.concurrent_downloads = read_count(control_text(settings_item(d, ID_SETTINGS_JOBS_BOX)));
    form.retries = read_count(control_text(settings_item(d, ID_SETTINGS_RETRIES_BOX)));
    form.sidecars = {is_checked(settings_item(d, ID_SETTINGS_INFO_CHECK)),
                     is_checked(settings_item(d, ID_SETTINGS_COVER_CHECK)),
                     is_checked(settings_item(d, ID_SETTINGS_NFO_CHECK))};
    return form;
}

void folder_changed(SettingsDialog& d) {
    set_text(settings_item(d, ID_SETTINGS_FOLDER_PREVIEW), save_folder_preview(read_settings_controls(d), d.user_id_text));
}

void paste_changed(SettingsDialog& d) {
    set_text(settings_item(d, ID_SETTINGS_PASTE_STATUS), paste_status(read_settings_controls(d), std::time(nullptr)));
}

void cookie_choice_changed(SettingsDialog& d) {
    const CookieChoice choice = chosen_source(d);
    for (const int id : {ID_SETTINGS_PASTE_BOX, ID_SETTINGS_PASTE_STATUS})
        EnableWindow(settings_item(d, id), choice == CookieChoice::Paste);
    for (const int id : {ID_SETTINGS_FILE_ENTRY, ID_SETTINGS_FILE_BROWSE})
        EnableWindow(settings_item(d, id), choice == CookieChoice::File);
    EnableWindow(settings_item(d, ID_SETTINGS_FIREFOX_LIST), choice == CookieChoice::Firefox);
    // Tab comes into the radio buttons at the checked one.
    for (const auto& [id, source] : SOURCES) {
        const HWND radio = settings_item(d, id);
        const LONG_PTR style = GetWindowLongPtrW(radio, GWL_STYLE);
        SetWindowLongPtrW(radio, GWL_STYLE, source == choice ? style | WS_TABSTOP : style & ~WS_TABSTOP);
    }
}

void show_outcome(SettingsDialog& d, const std::string& text) { set_text(settings_item(d, ID_SETTINGS_OUTCOME), text); }
