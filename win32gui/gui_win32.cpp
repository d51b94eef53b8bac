// Window mode on Windows: the main window written with the Win32 API and the common controls.

#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "window/gui.h"
#include "window/no_window.h"
#include "runlog/runlog.h"
#include "system/console.h"
#include "system/data_dir.h"
#include "util/files.h"
#include "util/wide_text_win32.h"
#include "win32gui/main_window_win32.h"

namespace {

// A console program started by a double click has a console window of its own, which the
// window does not need: it goes. Started from cmd or PowerShell, the console is shared with
// the shell and stays, and the log lines appear in it too.
void release_own_console() {
    DWORD processes[2];
    if (GetConsoleWindow() && GetConsoleProcessList(processes, 2) == 1) FreeConsole();
}

// The window's tests read its notices from the file named in KSDL_TEST_NOTICE_FILE, when it
// is set: one UTF-8 line each, appended as the notice is shown.
Win32WindowSeams seams_from_environment() {
    Win32WindowSeams seams;
    const wchar_t* name = _wgetenv(L"KSDL_TEST_NOTICE_FILE");
    if (!name || !*name) return seams;
    seams.notice = [path = std::filesystem::path(name)](const std::string& text) {
        if (FilePtr file = open_file(path, "ab")) std::fputs((text + "\n").c_str(), file.get());
    };
    return seams;
}

}  // namespace

int create_gui(int /*argc*/, char** /*argv*/, const WindowStart& start) {
    release_own_console();
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS |
                                                       ICC_UPDOWN_CLASS | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);

    auto owned = std::make_unique<MainWindow>(seams_from_environment());
    const HWND hwnd = open_main_window(*owned);
    if (!hwnd) {
        // Wine without a display, for one, refuses the window without saying why, after it
        // was made far enough to start reading the followed list: the window goes before the
        // program ends, and waits for that read, which would otherwise run on into the exit.
        const DWORD error = GetLastError();
        owned.reset();
        report_no_window(error ? "无法创建窗口：" + system_message(error) : std::string("无法创建窗口"));
        return NO_WINDOW_STATUS;
    }
    // Never freed from here on: the process ends with the window, abandoning crawls that point
    // into it.
    MainWindow* window = owned.release();
    show_at_start(*window, start.minimized);
    UpdateWindow(hwnd);
    SetFocus(window->user_id_entry);
    start_log_file();
    report_data_dir(&window->log_view);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Tab and Shift+Tab move along the controls, Enter becomes IDOK.
        if (IsDialogMessageW(hwnd, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    restore_console();
    std::_Exit(static_cast<int>(message.wParam));
}

// The Windows window is drawn with the system's own controls: no toolkit of its own to name.
std::optional<std::string> gui_library_version() { return std::nullopt; }
