#pragma once

#include <windows.h>

#include <filesystem>
#include <memory>

#include "win32gui/control_ids.h"
#include "win32gui/log_view_win32.h"
#include "win32gui/status_bar_win32.h"
#include "win32gui/ui_queue.h"
#include "window/transfer_tally.h"

class CrawlRegistry;

// The main window's state, reached from its window procedure through GWLP_USERDATA. Lives on
// the window's thread and is touched only there, except for what crawls reach through the
// queue, the log view and the tally, which are made for it.
struct MainWindow {
    MainWindow();
    ~MainWindow();

    HWND hwnd = nullptr;
    HWND user_id_label = nullptr, user_id_entry = nullptr, max_pages_label = nullptr, max_pages_entry = nullptr;
    HWND start_btn = nullptr, stop_btn = nullptr;
    HWND sync_check = nullptr, jobs_label = nullptr, jobs_box = nullptr, jobs_spin = nullptr, open_dir_btn = nullptr;
    HWND log_edit = nullptr, tooltip = nullptr;
    Win32StatusBar status_bar;

    UINT dpi = 96;
    HFONT ui_font = nullptr;
    HFONT log_font = nullptr;

    UiQueue queue;
    Win32LogView log_view;
    // Declared before the registry: the registry's crawls report into it until they have
    // ended, and the registry waits for them when it goes.
    TransferTally tally;
    std::unique_ptr<CrawlRegistry> registry;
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
