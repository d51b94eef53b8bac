#include "win32gui/settings_controls_win32.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <string_view>
#include <utility>
#include <vector>

#include "util/wide_text_win32.h"
#include "win32gui/control_ids.h"
#include "win32gui/main_window_win32.h"
#include "win32gui/number_box_text.h"

// The form in the 设置 dialog's controls: shown, read back, and the lines and states that
// follow a change.

namespace {

constexpr std::pair<int, CookieChoice> SOURCES[] = {{ID_SETTINGS_PASTE_RADIO, CookieChoice::Paste},
                                                    {ID_SETTINGS_FILE_RADIO, CookieChoice::File},
                                                    {ID_SETTINGS_FIREFOX_RADIO, CookieChoice::Firefox}};

void set_text(HWND control, std::string_view utf8) { SetWindowTextW(control, utf8_to_utf16(utf8).c_str()); }

bool is_checked(HWND control) { return SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void set_checked(HWND control, bool checked) {
    SendMessageW(control, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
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

}  // namespace

std::string list_entry_text(HWND list, int index) {
    const auto length = SendMessageW(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return utf16_to_utf8(text);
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
    form.firefox_profile = profile > 0 ? list_entry_text(list, profile) : std::string();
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
