#include "win32gui/main_window_win32.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <string>

#include "system/program_dir.h"
#include "util/files.h"
#include "util/wide_text_win32.h"
#include "win32gui/auto_sync_win32.h"
#include "win32gui/dpi_win32.h"
#include "win32gui/follow_panel_win32.h"
#include "win32gui/layout.h"
#include "win32gui/settings_dialog_win32.h"
#include "win32gui/splitter_win32.h"
#include "win32gui/tray_window_win32.h"
#include "win32gui/unattended_line_win32.h"
#include "window/crawl_choices.h"
#include "window/crawl_registry.h"
#include "window/follow_texts.h"
#include "window/start_press.h"
#include "window/status_text.h"
#include "window/window_texts.h"

namespace {

// Posted by the queue when tasks wait for the window's thread.
constexpr UINT WM_RUN_QUEUE = WM_APP + 1;
constexpr UINT_PTR STATUS_TIMER = 1;
constexpr UINT_PTR AUTO_SYNC_TIMER = 2;
constexpr DWORD WINDOW_STYLE = WS_OVERLAPPEDWINDOW;
constexpr DWORD WINDOW_EX_STYLE = WS_EX_CONTROLPARENT;

void crawls_changed(MainWindow& w) {
    const int running = w.registry->running();
    EnableWindow(w.stop_btn, running > 0);
    w.status_bar.refresh(w.tally, running, SpeedMeter::Clock::now());
    // A crawl that ended may have synced a followed creator's folder.
    reload_follow_list(w);
    // A crawl started by hand that ended may let a held-back automatic run go.
    auto_sync_tick(w);
}

// The button opens the folder of the most recently started crawl that has one.
void save_dir_ready(MainWindow& w, int crawl_number, const std::filesystem::path& save_path) {
    if (crawl_number < w.save_dir_crawl) return;
    w.save_dir_crawl = crawl_number;
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(save_path, ec);
    w.save_dir = ec ? save_path : absolute;
    EnableWindow(w.open_dir_btn, TRUE);
    set_tip(w, w.open_dir_btn, path_to_utf8(w.save_dir));
}

// The start button's action (start_download_btn_click): reads the inputs on the window's
// thread and starts one crawl, or reports why not.
void on_start(MainWindow& w) {
    if (settings_instead_of_press(w)) return;
    const CrawlChoices choices = current_choices(w);
    const PressInputs inputs{control_text(w.user_id_entry), control_text(w.max_pages_entry), choices.sync, choices.jobs};
    if (auto options = read_start_press(inputs, &w.log_view)) start_crawl(w, std::move(*options));
}

void on_open_dir(const MainWindow& w) {
    if (w.save_dir.empty()) return;
    ShellExecuteW(w.hwnd, L"open", w.save_dir.wstring().c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void on_command(MainWindow& w, int id, int code) {
    switch (id) {
    case ID_START_BTN:
        on_start(w);
        break;
    case IDOK: {
        // Enter: in either entry it presses 开始下载.
        const HWND focus = GetFocus();
        if (focus == w.user_id_entry || focus == w.max_pages_entry) on_start(w);
        break;
    }
    case ID_STOP_BTN:
        w.registry->stop_all();
        break;
    case ID_OPEN_DIR_BTN:
        on_open_dir(w);
        break;
    case ID_SETTINGS_BTN:
        on_settings(w);
        break;
    case ID_FOLLOW_BTN:
        on_follow(w);
        break;
    case ID_UNFOLLOW_BTN:
        on_unfollow(w);
        break;
    case ID_SYNC_ALL_BTN:
        on_sync_all(w);
        break;
    case ID_AUTO_SYNC_CHECK:
        on_auto_sync_choice(w);
        break;
    case ID_HOURS_BOX:
        // The arrows write their number into the box as well.
        if (code == EN_CHANGE) on_auto_sync_choice(w);
        break;
    case ID_AUTOSTART_CHECK:
        on_autostart_click(w);
        break;
    default:
        break;
    }
}

void on_dpi_changed(MainWindow& w, UINT dpi, const RECT& suggested) {
    // The list keeps its width in logical pixels, as the user left it.
    w.follow_width = MulDiv(w.follow_width, static_cast<int>(dpi), static_cast<int>(w.dpi));
    w.dpi = dpi;
    apply_fonts(w);
    SetWindowPos(w.hwnd, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    apply_layout(w);
}

// The window is never made smaller than its controls need in its font: the row keeps its full
// width rather than losing 停止 past the right edge.
void on_get_min_max_info(const MainWindow& w, MINMAXINFO& info) {
    const SIZE least = least_client_size(w);
    const RECT outer = window_rect_for_client({0, 0, least.cx, least.cy}, WINDOW_STYLE, WINDOW_EX_STYLE, w.dpi);
    info.ptMinTrackSize.x = std::max(info.ptMinTrackSize.x, outer.right - outer.left);
    info.ptMinTrackSize.y = std::max(info.ptMinTrackSize.y, outer.bottom - outer.top);
}

LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* w = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
        w->hwnd = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w));
    }
    auto* w = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!w) return DefWindowProcW(hwnd, message, wparam, lparam);
    if (message == taskbar_created_message()) {
        // The shell started afresh, with an empty notification area.
        add_tray_icon(*w);
        return 0;
    }

    switch (message) {
    case WM_CREATE:
        w->dpi = window_dpi(hwnd);
        w->follow_width = scale(FOLLOW_PANEL_WIDTH, static_cast<int>(w->dpi));
        create_controls(*w);
        apply_fonts(*w);
        SetTimer(hwnd, STATUS_TIMER, STATUS_REFRESH_MS, nullptr);
        SetTimer(hwnd, AUTO_SYNC_TIMER, static_cast<UINT>(w->auto_sync.clock.tick.count()), nullptr);
        return 0;
    case WM_SIZE:
        apply_layout(*w);
        return 0;
    case WM_GETMINMAXINFO:
        // Also asked while the window is being made, before it has its font.
        if (w->ui_font) {
            on_get_min_max_info(*w, *reinterpret_cast<MINMAXINFO*>(lparam));
            return 0;
        }
        break;
    case WM_DPICHANGED:
        on_dpi_changed(*w, HIWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
        return 0;
    case WM_COMMAND:
        on_command(*w, LOWORD(wparam), HIWORD(wparam));
        return 0;
    case WM_NOTIFY: {
        const auto& header = *reinterpret_cast<const NMHDR*>(lparam);
        if (header.idFrom == ID_FOLLOW_LIST) on_follow_list_notify(*w, header);
        break;
    }
    case WM_RUN_QUEUE:
        w->queue.run_pending();
        return 0;
    case WM_TIMER:
        if (wparam == AUTO_SYNC_TIMER) {
            auto_sync_tick(*w);
            return 0;
        }
        // Also runs tasks whose wake-up message could not be posted.
        w->queue.run_pending();
        w->status_bar.refresh(w->tally, w->registry->running(), SpeedMeter::Clock::now());
        return 0;
    case WM_TRAY:
        on_tray(*w, wparam, lparam);
        return 0;
    case WM_CTLCOLORSTATIC:
        // The read-only log view keeps the look of a text area, not of a disabled one.
        if (reinterpret_cast<HWND>(lparam) == w->log_edit) {
            SetBkColor(reinterpret_cast<HDC>(wparam), GetSysColor(COLOR_WINDOW));
            SetTextColor(reinterpret_cast<HDC>(wparam), GetSysColor(COLOR_WINDOWTEXT));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
        }
        break;
    case WM_SETCURSOR:
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        if (splitter_message(*w, message, wparam, lparam)) return message == WM_SETCURSOR ? TRUE : 0;
        break;
    case WM_CLOSE:
        on_close(*w);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace

CrawlChoices current_choices(const MainWindow& w) {
    // The number box holds what the user typed; what counts is the nearest number in range.
    BOOL failed = FALSE;
    const auto jobs = static_cast<int>(SendMessageW(w.jobs_spin, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&failed)));
    return {SendMessageW(w.sync_check, BM_GETCHECK, 0, 0) == BST_CHECKED, std::clamp(jobs, MIN_JOBS, MAX_JOBS)};
}

void start_crawl(MainWindow& w, CrawlOptions options, CrawlRegistry::Job job) {
    const int number = ++w.crawls_started;
    auto observer = std::make_unique<TallyObserver>(
        w.tally, [&w](std::function<void()> task) { w.queue.post(std::move(task)); },
        [&w, number](std::filesystem::path path) { save_dir_ready(w, number, path); });
    w.registry->start(std::move(options), std::move(observer), std::move(job));
}

MainWindow::MainWindow(Win32WindowSeams seams)
    : queue([this] { return hwnd && PostMessageW(hwnd, WM_RUN_QUEUE, 0, 0); }),
      log_view(queue),
      registry(std::make_unique<CrawlRegistry>([this](std::function<void()> task) { queue.post(std::move(task)); },
                                               [this] { crawls_changed(*this); })),
      notice(std::move(seams.notice)),
      program(locate_program(nullptr)) {
    auto_sync.clock = std::move(seams.clock);
}

MainWindow::~MainWindow() {
    // Crawls still running (only when the program goes on without its window) stop first,
    // while the view and the tally they report to still stand.
    registry.reset();
}

HWND open_main_window(MainWindow& w) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = window_proc;
    window_class.hInstance = instance;
    window_class.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    window_class.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                         GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    window_class.lpszClassName = MAIN_WINDOW_CLASS;
    if (!RegisterClassExW(&window_class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;

    const std::wstring title = utf8_to_utf16(WINDOW_TITLE);
    const HWND hwnd = CreateWindowExW(WINDOW_EX_STYLE, MAIN_WINDOW_CLASS, title.c_str(), WINDOW_STYLE, CW_USEDEFAULT,
                                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, &w);
    if (!hwnd) return nullptr;
    // The client area is 800 × 600 logical pixels at the DPI of the monitor the window opened
    // on, or more where the controls need more in the font the system gives the window.
    apply_layout(w);  // the status bar's height in the window's font
    const SIZE least = least_client_size(w);
    const RECT client{0, 0, std::max(scale(WINDOW_WIDTH, static_cast<int>(w.dpi)), static_cast<int>(least.cx)),
                      std::max(scale(WINDOW_HEIGHT, static_cast<int>(w.dpi)), static_cast<int>(least.cy))};
    const RECT outer = window_rect_for_client(client, WINDOW_STYLE, WINDOW_EX_STYLE, w.dpi);
    SetWindowPos(hwnd, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The status bar has its parts now: its texts are there from the start, not from the
    // timer's first tick.
    w.status_bar.refresh(w.tally, 0, SpeedMeter::Clock::now());
    add_tray_icon(w);
    return hwnd;
}
