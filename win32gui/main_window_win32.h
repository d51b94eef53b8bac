#pragma once

#include <windows.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "crawl/session.h"
#include "win32gui/auto_sync_win32.h"
#include "win32gui/control_ids.h"
#include "win32gui/layout.h"
#include "win32gui/log_view_win32.h"
#include "win32gui/status_bar_win32.h"
#include "win32gui/tray_win32.h"
#include "win32gui/ui_queue.h"
#include "window/crawl_choices.h"
#include "window/crawl_registry.h"
#include "window/followed_rows_loader.h"
#include "window/transfer_tally.h"

// What the window takes from the world outside it, so that tests can stand in for it.
struct Win32WindowSeams {
    AutoSyncClock clock;  // the time the automatic runs are planned by, and how often it is read
    // Given every notice the icon shows as well, when set.
    std::function<void(const std::string& text)> notice;
};

// The main window's state, reached from its window procedure through GWLP_USERDATA. Lives on
// the window's thread and is touched only there, except for what crawls reach through the
// queue, the log view and the tally, which are made for it.
//
// With 自动同步 checked, a timer runs 同步全部 of the followed list every so many hours and
// tells of its outcome in the notification area; there, the window's × hides it instead of
// ending the program.
struct MainWindow {
    explicit MainWindow(Win32WindowSeams seams = {});
    ~MainWindow();

    HWND hwnd = nullptr;
    HWND user_id_label = nullptr, user_id_entry = nullptr, max_pages_label = nullptr, max_pages_entry = nullptr;
    HWND start_btn = nullptr, stop_btn = nullptr;
    HWND sync_check = nullptr, jobs_label = nullptr, jobs_box = nullptr, jobs_spin = nullptr, open_dir_btn = nullptr;
    HWND settings_btn = nullptr;
    HWND settings_dialog = nullptr;  // the 设置 dialog while it is open
    HWND auto_sync_check = nullptr, every_label = nullptr, hours_box = nullptr, hours_spin = nullptr,
         hours_label = nullptr, autostart_check = nullptr;
    HWND log_edit = nullptr, tooltip = nullptr;
    HWND follow_list = nullptr, follow_name_entry = nullptr, follow_btn = nullptr, unfollow_btn = nullptr,
         sync_all_btn = nullptr;
    Win32StatusBar status_bar;
    Win32TrayIcon tray;

    std::filesystem::path follow_file;
    int follow_width = 0;        // the list's width in device pixels, as the user left it
    WindowLayout layout;         // where the controls stand now
    bool dragging_splitter = false;
    int splitter_grab = 0;       // where in the bar the drag took hold of it

    UINT dpi = 96;
    HFONT ui_font = nullptr;
    HFONT log_font = nullptr;

    UiQueue queue;
    Win32LogView log_view;
    // Declared before the registry: the registry's crawls report into it until they have
    // ended, and the registry waits for them when it goes.
    TransferTally tally;
    std::unique_ptr<CrawlRegistry> registry;
    // The followed list's rows, read on a thread of the loader's own and handed over through
    // the queue; goes before the queue, waiting for a read under way.
    std::unique_ptr<FollowedRowsLoader> follow_rows;
    bool report_follow_error = false;  // a reload asked for the error line of the rows to come
    int crawls_started = 0;
    int save_dir_crawl = 0;  // the number of the crawl whose folder open_dir_btn opens
    std::filesystem::path save_dir;

    Win32AutoSync auto_sync;
    std::function<void(const std::string&)> notice;  // the notice seam; empty: none
    std::filesystem::path program;                   // what the start-up entry starts
};

// Registers the window class (once) and opens the main window, 800 × 600 logical pixels of
// client area at its monitor's DPI. Null when the window cannot be made.
HWND open_main_window(MainWindow& window);

// The controls (controls_win32.cpp): made once, then fonts and places whenever the DPI or the
// size changes.
void create_controls(MainWindow& window);
void apply_fonts(MainWindow& window);
void apply_layout(MainWindow& window);

// The window's texts measured in its font, for a layout of `area`.
LayoutInput measure_layout(const MainWindow& window, Rect area);

// The least client area in which the controls fit, in the window's font at its DPI, the
// status bar included.
SIZE least_client_size(const MainWindow& window);

// A control of the main window, with the identifier `id`; placed later by apply_layout.
HWND create_child(MainWindow& window, const wchar_t* cls, std::string_view text, DWORD style, int id,
                  DWORD ex_style = 0);

// A control's text, UTF-8.
std::string control_text(HWND control);

// `text` shows over `control` while the pointer rests on it; set_tip changes it (empty: none).
void add_tip(const MainWindow& window, HWND control, std::string_view text);
void set_tip(const MainWindow& window, HWND control, std::string_view text);

// 只下载新视频 and 同时下载 as they stand.
CrawlChoices current_choices(const MainWindow& window);

// Starts one crawl (or `job`, a run of several) from the window, with the window's log view
// already in `options`, an observer that feeds the status bar and 打开保存目录, and the stop
// token of the window's crawl registry.
void start_crawl(MainWindow& window, CrawlOptions options, CrawlRegistry::Job job = {});

// Shows the window as the program starts (tray_window_win32.cpp): `minimized`, only the icon
// in the notification area (the window minimised while there is none).
void show_at_start(MainWindow& window, bool minimized);
