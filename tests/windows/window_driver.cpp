// Drives the Win32 main window from outside, as a person at the keyboard and mouse would, for
// the window's tests under Wine. Reads one command per line on standard input and answers
// each with one line, "ok ..." or "err ...", in UTF-8:
//
//   wait                  waits for the main window to appear        ok
//   title                 the window's title                         ok "text"
//   client                its client area                            ok W H
//   origin                the client area's top left on the screen   ok X Y
//   text ID               a control's text (WM_GETTEXT)              ok "text"
//   enabled ID            whether a control takes input              ok 1|0
//   checked ID            whether a check box is checked             ok 1|0
//   focus                 the control that has the keyboard focus    ok ID
//   rect ID               a control's place on the screen            ok X Y W H
//   click ID              a left click in the middle of a control    ok
//   type TEXT             types the rest of the line, key by key     ok
//   key NAME[+NAME...]    one key with modifiers: enter, tab, end, home, delete, shift, alt, f4, a…
//   columns ID            a list view's column titles                ok ["text", ...]
//   rows ID               a list view's rows, each its cells' texts  ok [["text", ...], ...]
//   selected ID           a list view's selected row, -1 for none    ok N
//   clickrow ID N         a left click on row N of a list view       ok
//   dblclickrow ID N      a double click on row N of a list view     ok
//   drag X Y X2 Y2        the left button held from one point of the screen to another  ok
//
// Texts are JSON strings. Clicks and keys go through SendInput, the system's own input queue:
// the window sees what a real mouse and keyboard produce. A list view keeps its texts in the
// window's process: they are read through memory lent there (VirtualAllocEx), as the list's
// messages carry pointers that Windows does not carry across processes.

#include <windows.h>
#include <commctrl.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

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
        {"up", VK_UP}, {"down", VK_DOWN}, {"backspace", VK_BACK}};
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

// `clicks` presses of the left button at a point of the screen, close enough in time to make
// a double click of two.
void click_at(int x, int y, int clicks = 1) {
    SetCursorPos(x, y);
    Sleep(30);
    std::vector<INPUT> inputs;
    for (int i = 0; i < clicks; ++i) {
        inputs.push_back(mouse_input(MOUSEEVENTF_LEFTDOWN));
        inputs.push_back(mouse_input(MOUSEEVENTF_LEFTUP));
    }
    send_inputs(inputs);
}

void click(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    click_at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// The left button pressed at one point, moved in steps to another and let go there.
void drag(int x, int y, int to_x, int to_y) {
    SetCursorPos(x, y);
    Sleep(30);
    std::vector<INPUT> down{mouse_input(MOUSEEVENTF_LEFTDOWN)};
    send_inputs(down);
    constexpr int STEPS = 10;
    for (int i = 1; i <= STEPS; ++i) {
        SetCursorPos(x + (to_x - x) * i / STEPS, y + (to_y - y) * i / STEPS);
        Sleep(20);
    }
    std::vector<INPUT> up{mouse_input(MOUSEEVENTF_LEFTUP)};
    send_inputs(up);
}

// Memory in another process, for the messages whose pointers must point there.
class RemoteMemory {
public:
    RemoteMemory(HWND window, std::size_t size) {
        DWORD process_id = 0;
        GetWindowThreadProcessId(window, &process_id);
        process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process_id);
        if (process_) memory_ = static_cast<char*>(VirtualAllocEx(process_, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    }
    ~RemoteMemory() {
        if (memory_) VirtualFreeEx(process_, memory_, 0, MEM_RELEASE);
        if (process_) CloseHandle(process_);
    }
    RemoteMemory(const RemoteMemory&) = delete;
    RemoteMemory& operator=(const RemoteMemory&) = delete;

    bool ok() const { return memory_ != nullptr; }
    char* at(std::size_t offset) const { return memory_ + offset; }
    void write(std::size_t offset, const void* data, std::size_t size) const {
        WriteProcessMemory(process_, memory_ + offset, data, size, nullptr);
    }
    void read(std::size_t offset, void* data, std::size_t size) const {
        ReadProcessMemory(process_, memory_ + offset, data, size, nullptr);
    }

private:
    HANDLE process_ = nullptr;
    char* memory_ = nullptr;
};

constexpr int TEXT_CHARS = 1024;
constexpr std::size_t TEXT_AT = 256;  // past the item or column struct

std::wstring remote_text(const RemoteMemory& memory) {
    std::wstring text(TEXT_CHARS, L'\0');
    memory.read(TEXT_AT, text.data(), TEXT_CHARS * sizeof(wchar_t));
    text.resize(std::wcslen(text.c_str()));
    return text;
}

int column_count(HWND list) {
    const auto header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    return header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

std::string list_columns(HWND list) {
    RemoteMemory memory(list, TEXT_AT + TEXT_CHARS * sizeof(wchar_t));
    if (!memory.ok()) return "err no memory in the window's process";
    std::string out = "ok [";
    for (int c = 0; c < column_count(list); ++c) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT;
        column.pszText = reinterpret_cast<wchar_t*>(memory.at(TEXT_AT));
        column.cchTextMax = TEXT_CHARS;
        memory.write(0, &column, sizeof column);
        SendMessageW(list, LVM_GETCOLUMNW, c, reinterpret_cast<LPARAM>(memory.at(0)));
        out += (c ? ", " : "") + json(remote_text(memory));
    }
    return out + "]";
}

std::string list_rows(HWND list) {
    RemoteMemory memory(list, TEXT_AT + TEXT_CHARS * sizeof(wchar_t));
    if (!memory.ok()) return "err no memory in the window's process";
    const int columns = column_count(list);
    const auto rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    std::string out = "ok [";
    for (int r = 0; r < rows; ++r) {
        out += r ? ", [" : "[";
        for (int c = 0; c < columns; ++c) {
            LVITEMW item{};
            item.iSubItem = c;
            item.pszText = reinterpret_cast<wchar_t*>(memory.at(TEXT_AT));
            item.cchTextMax = TEXT_CHARS;
            memory.write(0, &item, sizeof item);
            SendMessageW(list, LVM_GETITEMTEXTW, r, reinterpret_cast<LPARAM>(memory.at(0)));
            out += (c ? ", " : "") + json(remote_text(memory));
        }
        out += "]";
    }
    return out + "]";
}

// The middle of row `row`'s first cell, on the screen; false when the row is not there.
bool row_point(HWND list, int row, POINT& point) {
    RemoteMemory memory(list, sizeof(RECT));
    if (!memory.ok()) return false;
    RECT r{};
    r.left = LVIR_LABEL;
    memory.write(0, &r, sizeof r);
    if (!SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(memory.at(0)))) return false;
    memory.read(0, &r, sizeof r);
    point = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    return ClientToScreen(list, &point);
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
    if (!WINDOW) return "err no window yet";
    if (command == "title") return "ok " + json(text_of(WINDOW));
    if (command == "client") {
        RECT r{};
        GetClientRect(WINDOW, &r);
        return "ok " + std::to_string(r.right) + " " + std::to_string(r.bottom);
    }
    if (command == "origin") {
        POINT p{};
        ClientToScreen(WINDOW, &p);
        return "ok " + std::to_string(p.x) + " " + std::to_string(p.y);
    }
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
    if (command == "drag") {
        int x = 0, y = 0, to_x = 0, to_y = 0;
        std::istringstream(rest) >> x >> y >> to_x >> to_y;
        drag(x, y, to_x, to_y);
        return "ok";
    }
    const HWND control = GetDlgItem(WINDOW, std::atoi(rest.c_str()));
    if (!control) return "err no control " + rest;
    if (command == "text") return "ok " + json(text_of(control));
    if (command == "enabled") return std::string("ok ") + (IsWindowEnabled(control) ? "1" : "0");
    if (command == "checked") {
        return std::string("ok ") + (SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? "1" : "0");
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
    if (command == "columns") return list_columns(control);
    if (command == "rows") return list_rows(control);
    if (command == "selected")
        return "ok " + std::to_string(SendMessageW(control, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    if (command == "clickrow" || command == "dblclickrow") {
        int id = 0, row = 0;
        std::istringstream(rest) >> id >> row;
        POINT point{};
        if (!row_point(control, row, point)) return "err no row " + std::to_string(row);
        click_at(point.x, point.y, command == "clickrow" ? 1 : 2);
        return "ok";
    }
    return "err unknown command " + command;
}

}  // namespace

int main() {
    for (std::string line; std::getline(std::cin, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto space = line.find(' ');
        const std::string command = line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        std::cout << answer(command, rest) << std::endl;
    }
    return 0;
}
