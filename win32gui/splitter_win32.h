#pragma once

#include <windows.h>

struct MainWindow;

// The bar between the log view and the followed-creators list. Over it the pointer becomes a
// left-right arrow; dragging it moves the list's left edge while the right one stays, within
// the limits the layout keeps. Handles those of the main window's mouse messages that concern
// the bar: true when it did.
bool splitter_message(MainWindow& window, UINT message, WPARAM wparam, LPARAM lparam);
