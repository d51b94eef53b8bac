#include "system/console.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <string_view>

namespace {

UINT ORIGINAL_OUTPUT_CP = 0;

void restore_output_cp() { SetConsoleOutputCP(ORIGINAL_OUTPUT_CP); }

// A lone surrogate (possible in a Windows command line) becomes U+FFFD.
std::string to_utf8(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                      nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace

void prepare_console() {
    // 0: no console attached (started from a shortcut, output redirected by the parent).
    const UINT current = GetConsoleOutputCP();
    if (current == 0 || current == CP_UTF8) return;
    if (SetConsoleOutputCP(CP_UTF8)) {
        ORIGINAL_OUTPUT_CP = current;
        std::atexit(restore_output_cp);
    }
}

std::vector<std::string> command_line_utf8(int argc, char** argv) {
    int count = 0;
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        std::vector<std::string> words;
        words.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) words.push_back(to_utf8(wide[i]));
        LocalFree(wide);
        return words;
    }
    std::vector<std::string> words;
    for (int i = 0; i < argc; ++i) words.emplace_back(argv[i]);
    return words;
}
