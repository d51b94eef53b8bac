#pragma once

#include <windows.h>

// A window of the program's own made modal over another, as a dialog is: the owner takes no
// input while it is open, and Tab, the arrow keys, Enter and Esc work in it as in a dialog.

// Where `window` goes: centred over `owner`, and inside the work area of the owner's monitor.
void centre_over_owner(HWND window, HWND owner);

// Shows `window`, gives `focus` the keyboard and runs the thread's messages (the owner's too:
// its queue's tasks and its timer go on) until `closed` is true; then gives the owner back its
// input, destroys `window` and returns the focus where it was. A quit message ends the loop
// early and is posted again for the loop outside.
void run_modal(HWND window, HWND owner, HWND focus, const bool& closed);
