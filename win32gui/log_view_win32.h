#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "runlog/log_view.h"
#include "win32gui/edit_lines.h"

class UiQueue;

// The Win32 window's log view (`log_text`): a read-only multi-line edit control, and the
// LogView that crawl workers write to.
//
// append_line and show_progress may be called from any thread: they hand the text over by
// value through the window's queue and return at once. The control is only ever touched on
// the window's thread, where the queue applies the texts in the order they were logged.
class Win32LogView final : public LogView {
public:
    explicit Win32LogView(UiQueue& queue) : queue_(queue) {}

    // On the window's thread, once the control exists.
    void attach(HWND edit);

    void append_line(std::string line) override;
    void show_progress(std::uint64_t progress_id, std::string line) override;

private:
    void add_line(const std::string& line);
    void set_progress(std::uint64_t progress_id, const std::string& line);
    void apply(const EditLines::Change& change, const std::wstring& text);

    UiQueue& queue_;
    HWND edit_ = nullptr;
    EditLines lines_;  // touched on the window's thread only
};

// Creates the control as a child of `parent`, with the identifier `id`.
HWND create_log_edit(HWND parent, int id);
