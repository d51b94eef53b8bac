#pragma once

#include <windows.h>

#include <filesystem>
#include <memory>
#include <string>

#include "crawl/session.h"
#include "win32gui/control_ids.h"
#include "win32gui/layout.h"
#include "win32gui/log_view_win32.h"
#include "win32gui/status_bar_win32.h"
#include "win32gui/ui_queue.h"
#include "window/crawl_choices.h"
#include "window/crawl_registry.h"
#include "window/followed_rows_loader.h"
#include "window/transfer_tally.h"

// The main window's state, reached from its window procedure through GWLP_USERDATA. Lives on
// the window's thread and is touched only there, except for what crawls reach through the
// queue, the log view and the tally, which are made for it.
struct MainWindow {
    MainWindow();
    ~MainWindow();

    HWND hwnd = nullptr;
    HWND user_id_label = nullptr, user_id_entry = nullptr, max_pages_label = nullptr, max_pages_entry = nullptr;
    HWND start_btn = nullptr, stop_btn = nullptr;
    HWND settings_btn = nullptr;  // the choices' last, after open_dir_btn
    HWND sync_check = nullptr, jobs_label = nullptr, jobs_box = nullptr, jobs_spin = nullptr, open_dir_btn = nullptr;
    HWND log_edit = nullptr, tooltip = nullptr;
    HWND follow_list = nullptr, follow_name_entry = nullptr, follow_btn = nullptr, unfollow_btn = nullptr,
         sync_all_btn = nullptr;
    Win32StatusBar status_bar;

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

// A control's text, UTF-8.
std::string control_text(HWND control);

// 只下载新视频 and 同时下载 as they stand.
CrawlChoices current_choices(const MainWindow& window);

// Starts one crawl (or `job`, a run of several) from the window, with the window's log view
// already in `options`, an observer that feeds the status bar and 打开保存目录, and the stop
// token of the window's crawl registry.
void start_crawl(MainWindow& window, CrawlOptions options, CrawlRegistry::Job job = {});
