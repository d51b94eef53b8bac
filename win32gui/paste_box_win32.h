#pragma once

#include <windows.h>

#include <string_view>

// The 设置 dialog's paste box, a multi-line edit, made to behave in the dialog: Tab and
// Shift+Tab leave it for the next control (Ctrl+Tab still types a tab), Enter starts a new
// line, and a grey hint stands in it while it is empty, also while it has the focus. A
// multi-line edit has no cue banner of its own where the system gives single-line ones: the
// hint is drawn over it then.
void make_paste_box(HWND edit, std::string_view hint);
