#pragma once

#include <windows.h>

#include <string>

#include "window/login_check_worker.h"
#include "window/settings_form.h"

struct MainWindow;

// The 设置 dialog's state, reached from its window procedure through GWLP_USERDATA. Lives on
// the window's thread, on the stack of the press that opened the dialog, until it has closed.
struct SettingsDialog {
    explicit SettingsDialog(MainWindow& main);

    MainWindow& main;
    HWND hwnd = nullptr;
    UINT dpi = 96;
    HFONT font = nullptr;
    std::string user_id_text;  // 用户ID as the dialog found it: for the folder shown and for 检查登录
    SettingsForm before;       // config.yaml as last read: what 保存 compares the controls with
    bool closed = false;
    // Last, so that it goes first: a check under way is asked to stop and waited for while the
    // rest still stands.
    LoginCheckWorker login_check;
};

HWND settings_item(const SettingsDialog& dialog, int id);

// The controls (settings_controls_win32.cpp): made once in the order Tab follows, then fonts
// and places at the dialog's DPI whenever it changes.
void create_settings_controls(SettingsDialog& dialog);
void apply_settings_font(SettingsDialog& dialog);
// Places the controls; returns the client size that holds them.
SIZE apply_settings_layout(SettingsDialog& dialog);

// The form in the controls (settings_form_win32.cpp).

// The controls show `form`: the paste box empty, every line under a control brought up to date.
void show_settings_form(SettingsDialog& dialog, const SettingsForm& form);
// The form as the controls hold it now, what is only shown taken from `before`.
SettingsForm read_settings_controls(const SettingsDialog& dialog);

// After a change of the control: the folder shown under the entry, the line under the paste
// box, which source's controls take input.
void folder_changed(SettingsDialog& dialog);
void paste_changed(SettingsDialog& dialog);
void cookie_choice_changed(SettingsDialog& dialog);

// The line beside the buttons.
void show_outcome(SettingsDialog& dialog, const std::string& text);

// The text of entry `index` of a drop-down list.
std::string list_entry_text(HWND list, int index);
