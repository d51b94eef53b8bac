// Drives the Win32 main window from outside, as a person at the keyboard and mouse would, for
// the window's tests under Wine. Reads one command per line on standard input and answers
// each with one line, "ok ..." or "err ...", in UTF-8:
//
//   wait                  waits for the main window to appear        ok
//   find                  waits for the main window to exist, shown or hidden  ok
//   shown                 whether it is shown, and whether minimised  ok 1|0 1|0
//   title                 the window's title                         ok "text"
//   client [dialog]       its client area (or the 设置 dialog's)      ok W H
//   origin [dialog]       the client area's top left on the screen   ok X Y
//   windowenabled         whether the main window takes input        ok 1|0
//   dialog                the 设置 dialog's title, null while none is open  ok "text"|null
//   picker                the title of a window the dialog opened over itself (a picker), or null
//                                                                    ok "text"|null
//   text ID               a control's text (WM_GETTEXT)              ok "text"
//   enabled ID            whether a control takes input              ok 1|0
//   checked ID            whether a check box is checked             ok 1|0
//   checkstate ID         a check box's state: 0 empty, 1 checked, 2 half  ok N
//   part ID N             the text of part N of a status bar         ok "text"
//   focus                 the control that has the keyboard focus    ok ID
//   rect ID               a control's place on the screen            ok X Y W H
//   click ID              a left click in the middle of a control    ok
//   type TEXT             types the rest of the line, key by key     ok
//   key NAME[+NAME...]    one key with modifiers: enter, tab, escape, end, home, delete, shift, ctrl,
//                         alt, f4, up, down, a…
//   paste "TEXT"          puts the text on the clipboard and presses Ctrl+V       ok
//   combo ID              a drop-down list's entries and the selected one (-1: none)
//                                                                    ok [["text", ...], N]
//   columns ID            a list view's column titles                ok ["text", ...]
//   columnfits ID         each column's width and its title's, measured in the list's font
//                                                                    ok [[W, T], ...]
//   textwidth ID          a control's text measured in the system's message font  ok W
//   rows ID               a list view's rows, each its cells' texts  ok [["text", ...], ...]
//   selected ID           a list view's selected row, -1 for none    ok N
//   clickrow ID N         a left click on row N of a list view       ok
//   dblclickrow ID N      a double click on row N of a list view     ok
//   size W H              asks the window to be W × H pixels, outside measure  ok
//   drag X Y X2 Y2        the left button held from one point of the screen to another  ok
//   tray left|right       a click on the program's icon in the notification area  ok
//   menu                  waits for a popup menu to open             ok
//   runvalue              the start-up entry in the registry, null for none  ok "text"|null
//
// A control's ID is looked up in the main window, then in the 设置 dialog.
//
// Texts are JSON strings. Clicks and keys go through SendInput, the system's own input queue:
// the window sees what a real mouse and keyboard produce. A list view's texts are read as
// list_view_reader.h says. The driver sees the screen in device pixels, as the window does at
// any DPI. The notification area is the one Wine shows in a window of its own where the X
// display has none.

#include <windows.h>
#include <commctrl.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/windows/list_view_reader.h"
#include "tests/windows/remote_memory.h"
#include "util/wide_text_win32.h"
#include "win32gui/control_ids.h"

namespace {

HWND WINDOW = nullptr;

std::string json(const std::wstring& wide) {
    const std::string text = utf16_to_utf8(wide);
    std::string out = "\"";
    for (const unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::wstring text_of(HWND control) {
    const auto length = SendMessageW(control, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const auto got = SendMessageW(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(got));
    return text;
}

void send_inputs(std::vector<INPUT>& inputs) {
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    Sleep(30);
}

INPUT key_input(WORD vk, WORD scan, DWORD flags) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.wScan = scan;
    input.ki.dwFlags = flags;
    return input;
}

WORD key_code(const std::string& name) {
    static const std::pair<const char*, WORD> names[] = {
        {"enter", VK_RETURN}, {"tab", VK_TAB}, {"end", VK_END}, {"home", VK_HOME}, {"delete", VK_DELETE},
        {"shift", VK_SHIFT}, {"ctrl", VK_CONTROL}, {"alt", VK_MENU}, {"f4", VK_F4}, {"space", VK_SPACE},
        {"up", VK_UP}, {"down", VK_DOWN}, {"backspace", VK_BACK}, {"escape", VK_ESCAPE}};
    for (const auto& [n, vk] : names) {
        if (name == n) return vk;
    }
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
        return static_cast<WORD>(std::toupper(static_cast<unsigned char>(name[0])));
    return 0;
}

void press_keys(const std::string& combo) {
    std::vector<WORD> keys;
    std::stringstream parts(combo);
    for (std::string part; std::getline(parts, part, '+');) keys.push_back(key_code(part));
    std::vector<INPUT> inputs;
    for (const WORD vk : keys) inputs.push_back(key_input(vk, 0, 0));
    for (auto k = keys.rbegin(); k != keys.rend(); ++k) inputs.push_back(key_input(*k, 0, KEYEVENTF_KEYUP));
    send_inputs(inputs);
}

void type_text(const std::wstring& text) {
    for (const wchar_t c : text) {
        std::vector<INPUT> inputs{key_input(0, c, KEYEVENTF_UNICODE), key_input(0, c, KEYEVENTF_UNICODE | KEYEVENTF_KEYUP)};
        send_inputs(inputs);
    }
}

INPUT mouse_input(DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    return input;
}

// `clicks` presses of the left button (or the right one) at a point of the screen, close
// enough in time to make a double click of two.
void click_at(int x, int y, int clicks = 1, bool right = false) {
    SetCursorPos(x, y);
    Sleep(30);
    std::vector<INPUT> inputs;
    for (int i = 0; i < clicks; ++i) {
        inputs.push_back(mouse_input(right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN));
        inputs.push_back(mouse_input(right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP));
    }
    send_inputs(inputs);
}

void click(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    click_at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// The window that holds the mouse captured on the window's thread, if any.
HWND capture_of_window() {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(WINDOW, nullptr), &info)) return nullptr;
    return info.hwndCapture;
}

// Waits up to `ms` for the main window itself to take the mouse (or for nothing to hold it). A
// press that landed on a control instead gives the control the mouse, which is no drag.
bool wait_for_capture(bool taken, int ms) {
    for (int waited = 0; waited < ms; waited += 10) {
        const HWND holder = capture_of_window();
        if (taken ? holder == WINDOW : holder == nullptr) return true;
        Sleep(10);
    }
    return false;
}

// The left button pressed at one point, moved in steps to another and let go there. A busy
// machine may deliver the press before the pointer's new place has reached the window, so
// the press is made again until the window has taken the mouse (a drag of the bar captures
// it), and the moves begin only then.
void drag(int x, int y, int to_x, int to_y) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        SetCursorPos(x, y);
        Sleep(30 + 100 * attempt);
        std::vector<INPUT> down{mouse_input(MOUSEEVENTF_LEFTDOWN)};
        send_inputs(down);
        if (wait_for_capture(true, 1000)) break;
        std::vector<INPUT> up{mouse_input(MOUSEEVENTF_LEFTUP)};
        send_inputs(up);
        wait_for_capture(false, 1000);
    }
    constexpr int STEPS = 10;
    for (int i = 1; i <= STEPS; ++i) {
        SetCursorPos(x + (to_x - x) * i / STEPS, y + (to_y - y) * i / STEPS);
        Sleep(20);
    }
    std::vector<INPUT> up{mouse_input(MOUSEEVENTF_LEFTUP)};
    send_inputs(up);
    wait_for_capture(false, 2000);
}

// The text of part `part` of another process's status bar.
std::optional<std::wstring> status_part(HWND bar, int part) {
    constexpr int CHARS = 512;
    const RemoteMemory memory(bar, CHARS * sizeof(wchar_t));
    if (!memory.ok()) return std::nullopt;
    const auto length = LOWORD(SendMessageW(bar, SB_GETTEXTLENGTHW, part, 0));
    if (length >= CHARS) return std::nullopt;
    SendMessageW(bar, SB_GETTEXTW, part, reinterpret_cast<LPARAM>(memory.at(0)));
    std::wstring text(length, L'\0');
    memory.read(0, text.data(), length * sizeof(wchar_t));
    return text;
}

// The icons in Wine's notification area: each a window of its own in a row, the newest at
// its right end.
std::vector<RECT> tray_icons() {
    std::vector<RECT> icons;
    const HWND tray = FindWindowW(L"__winex11_standalone_tray", nullptr);
    for (HWND icon = tray ? GetWindow(tray, GW_CHILD) : nullptr; icon; icon = GetWindow(icon, GW_HWNDNEXT)) {
        RECT r{};
        if (IsWindowVisible(icon) && GetWindowRect(icon, &r)) icons.push_back(r);
    }
    return icons;
}

// The middle of the program's icon. Icons of programs that were killed stay until the pointer
// passes over them: it passes over every icon first, and the newest one left is the program's.
std::optional<POINT> program_icon() {
    for (const RECT& r : tray_icons()) {
        SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        Sleep(50);
    }
    Sleep(200);
    std::optional<POINT> newest;
    for (const RECT& r : tray_icons()) {
        const POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        if (!newest || middle.x > newest->x) newest = middle;
    }
    return newest;
}

// A JSON array of `texts`.
std::string json_array(const std::vector<std::wstring>& texts) {
    std::string out = "[";
    for (std::size_t i = 0; i < texts.size(); ++i) out += (i ? ", " : "") + json(texts[i]);
    return out + "]";
}

// The 设置 dialog while it is open.
HWND settings_dialog() {
    const HWND dialog = FindWindowW(SETTINGS_DIALOG_CLASS, nullptr);
    return dialog && IsWindowVisible(dialog) ? dialog : nullptr;
}

// A visible window owned by `owner`: a picker the dialog opened.
HWND owned_window(HWND owner) {
    struct Search {
        HWND owner;
        HWND found = nullptr;
    } search{owner};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            if (GetWindow(window, GW_OWNER) != s.owner || !IsWindowVisible(window)) return TRUE;
            s.found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Reads a JSON string, as the texts of the answers are written: the escapes \", \\, \n, \r,
// \t and \uXXXX, each a UTF-16 unit (two of them for a character past U+FFFF).
std::wstring json_text(const std::string& text) {
    const std::wstring wide = utf8_to_utf16(text);
    std::wstring out;
    for (std::size_t i = 1; i + 1 < wide.size(); ++i) {
        if (wide[i] != L'\\' || i + 2 >= wide.size()) {
            out += wide[i];
            continue;
        }
        const wchar_t escaped = wide[++i];
        if (escaped == L'n') out += L'\n';
        else if (escaped == L'r') out += L'\r';
        else if (escaped == L't') out += L'\t';
        else if (escaped == L'u' && i + 4 < wide.size()) {
            out += static_cast<wchar_t>(std::wcstoul(wide.substr(i + 1, 4).c_str(), nullptr, 16));
            i += 4;
        } else out += escaped;
    }
    return out;
}

// `text` on the clipboard, then Ctrl+V into the control that has the focus.
bool paste(const std::wstring& text) {
    if (!OpenClipboard(nullptr)) return false;
    EmptyClipboard();
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    bool placed = false;
    if (memory) {
        std::memcpy(GlobalLock(memory), text.c_str(), bytes);
        GlobalUnlock(memory);
        placed = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
        if (!placed) GlobalFree(memory);
    }
    CloseClipboard();
    if (placed) press_keys("ctrl+v");
    return placed;
}

std::string answer(const std::string& command, const std::string& rest) {
    if (command == "wait") {
        for (int i = 0; i < 600 && !WINDOW; ++i) {
            WINDOW = FindWindowW(MAIN_WINDOW_CLASS, nullptr);
            if (!WINDOW || !IsWindowVisible(WINDOW)) {
                WINDOW = nullptr;
                Sleep(100);
            }
        }
        return WINDOW ? "ok" : "err no window";
    }
    if (command == "find") {
        for (int i = 0; i < 600 && !(WINDOW = FindWindowW(MAIN_WINDOW_CLASS, nullptr)); ++i) Sleep(100);
        return WINDOW ? "ok" : "err no window";
    }
    if (command == "tray") {
        const auto icon = program_icon();
        if (!icon) return "err no icon in the notification area";
        click_at(icon->x, icon->y, 1, rest == "right");
        return "ok";
    }
    if (command == "menu") {
        for (int i = 0; i < 100; ++i) {
            const HWND menu = FindWindowW(L"#32768", nullptr);
            if (menu && IsWindowVisible(menu)) return "ok";
            Sleep(100);
        }
        return "err no menu";
    }
    if (command == "runvalue") {
        // The start-up entry: the current user's Run value "kuaishou-dl".
        wchar_t data[2048];
        DWORD size = sizeof data;
        const LSTATUS rc = RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                                        L"kuaishou-dl", RRF_RT_REG_SZ, nullptr, data, &size);
        return rc == ERROR_SUCCESS ? "ok " + json(data) : "ok null";
    }
    if (!WINDOW) return "err no window yet";
    if (command == "shown") {
        return std::string("ok ") + (IsWindowVisible(WINDOW) ? "1" : "0") + (IsIconic(WINDOW) ? " 1" : " 0");
    }
    if (command == "title") return "ok " + json(text_of(WINDOW));
    if (command == "client" || command == "origin") {
        const HWND window = rest == "dialog" ? settings_dialog() : WINDOW;
        if (!window) return "err no dialog";
        RECT r{};
        GetClientRect(window, &r);
        POINT p{};
        ClientToScreen(window, &p);
        return command == "client" ? "ok " + std::to_string(r.right) + " " + std::to_string(r.bottom)
                                   : "ok " + std::to_string(p.x) + " " + std::to_string(p.y);
    }
    if (command == "windowenabled") return std::string("ok ") + (IsWindowEnabled(WINDOW) ? "1" : "0");
    if (command == "dialog") {
        const HWND dialog = settings_dialog();
        return "ok " + (dialog ? json(text_of(dialog)) : std::string("null"));
    }
    if (command == "picker") {
        const HWND dialog = settings_dialog();
        const HWND picker = dialog ? owned_window(dialog) : nullptr;
        return "ok " + (picker ? json(text_of(picker)) : std::string("null"));
    }
    if (command == "paste") return paste(json_text(rest)) ? "ok" : "err cannot use the clipboard";
    if (command == "focus") {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        GetGUIThreadInfo(GetWindowThreadProcessId(WINDOW, nullptr), &info);
        return "ok " + std::to_string(info.hwndFocus ? GetDlgCtrlID(info.hwndFocus) : 0);
    }
    if (command == "type") {
        type_text(utf8_to_utf16(rest));
        return "ok";
    }
    if (command == "key") {
        press_keys(rest);
        return "ok";
    }
    if (command == "size") {
        int width = 0, height = 0;
        std::istringstream(rest) >> width >> height;
        SetWindowPos(WINDOW, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return "ok";
    }
    if (command == "drag") {
        int x = 0, y = 0, to_x = 0, to_y = 0;
        std::istringstream(rest) >> x >> y >> to_x >> to_y;
        drag(x, y, to_x, to_y);
        return "ok";
    }
    const int id = std::atoi(rest.c_str());
    HWND control = GetDlgItem(WINDOW, id);
    if (const HWND dialog = settings_dialog(); !control && dialog) control = GetDlgItem(dialog, id);
    if (!control) return "err no control " + rest;
    if (command == "text") return "ok " + json(text_of(control));
    if (command == "enabled") return std::string("ok ") + (IsWindowEnabled(control) ? "1" : "0");
    if (command == "checked") {
        return std::string("ok ") + (SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? "1" : "0");
    }
    if (command == "checkstate") return "ok " + std::to_string(SendMessageW(control, BM_GETCHECK, 0, 0));
    if (command == "part") {
        int id = 0, part = 0;
        std::istringstream(rest) >> id >> part;
        const auto text = status_part(control, part);
        return text ? "ok " + json(*text) : "err cannot read the part";
    }
    if (command == "rect") {
        RECT r{};
        GetWindowRect(control, &r);
        return "ok " + std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right - r.left) +
               " " + std::to_string(r.bottom - r.top);
    }
    if (command == "click") {
        click(control);
        return "ok";
    }
    if (command == "columns") {
        const auto columns = list_view_columns(control);
        return columns ? "ok " + json_array(*columns) : "err cannot read the list's columns";
    }
    if (command == "columnfits") {
        const auto fits = list_view_column_fits(control);
        if (!fits) return "err cannot read the list's columns";
        std::string out = "ok [";
        for (std::size_t c = 0; c < fits->size(); ++c)
            out += (c ? ", [" : "[") + std::to_string((*fits)[c].width) + ", " + std::to_string((*fits)[c].title) + "]";
        return out + "]";
    }
    if (command == "textwidth") {
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof metrics;
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
        const HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
        const HDC dc = GetDC(nullptr);
        const HGDIOBJ old = SelectObject(dc, font);
        const std::wstring text = text_of(control);
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
        DeleteObject(font);
        return "ok " + std::to_string(size.cx);
    }
    if (command == "combo") {
        std::vector<std::wstring> entries;
        const auto count = SendMessageW(control, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            std::wstring entry(static_cast<std::size_t>(SendMessageW(control, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
            entry.resize(static_cast<std::size_t>(
                SendMessageW(control, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(entry.data()))));
            entries.push_back(entry);
        }
        return "ok [" + json_array(entries) + ", " + std::to_string(SendMessageW(control, CB_GETCURSEL, 0, 0)) + "]";
    }
    if (command == "rows") {
        const auto rows = list_view_rows(control);
        if (!rows) return "err cannot read the list's rows";
        std::string out = "ok [";
        for (std::size_t r = 0; r < rows->size(); ++r) out += (r ? ", " : "") + json_array((*rows)[r]);
        return out + "]";
    }
    if (command == "selected")
        return "ok " + std::to_string(SendMessageW(control, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    if (command == "clickrow" || command == "dblclickrow") {
        int id = 0, row = 0;
        std::istringstream(rest) >> id >> row;
        const auto point = list_view_row_point(control, row);
        if (!point) return "err no row " + std::to_string(row);
        click_at(point->x, point->y, command == "clickrow" ? 1 : 2);
        return "ok";
    }
    return "err unknown command " + command;
}

}  // namespace

int main() {
    SetProcessDPIAware();
    for (std::string line; std::getline(std::cin, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto space = line.find(' ');
        const std::string command = line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        std::cout << answer(command, rest) << std::endl;
    }
    return 0;
}
