/*
 * Keeps the console on UTF-8 through one remembered code page, which both the exit handler and
 * restore_console use to put the old one back.
 */
#include "system/console.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <string_view>

#include "util/wide_text_win32.h"

namespace {

UINT ORIGINAL_OUTPUT_CP = 0;

void restore_output_cp() {
    if (ORIGINAL_OUTPUT_CP != 0) SetConsoleOutputCP(ORIGINAL_OUTPUT_CP);
}

}  // namespace

void prepare_console() {
    // 0: no console attached (started from a shortcut, output redirected by the parent).
    const UINT current = GetConsoleOutputCP();
    if (current == 0 || current == CP_UTF8) return;
    if (SetConsoleOutputCP(CP_UTF8)) {
        // Stored only after a successful switch, so 0 keeps meaning that there is nothing to put
        // back.
        ORIGINAL_OUTPUT_CP = current;
        std::atexit(restore_output_cp);
    }
}

void restore_console() { restore_output_cp(); }

std::vector<std::string> command_line_utf8(int argc, char** argv) {
    int count = 0;
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        std::vector<std::string> words;
        words.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) words.push_back(utf16_to_utf8(wide[i]));
        // The pointers and the strings share one block, so a single free is enough, and only after
        // every word is converted.
        LocalFree(wide);
        return words;
    }
    std::vector<std::string> words;
    for (int i = 0; i < argc; ++i) words.emplace_back(argv[i]);
    return words;
}
