/*
 * Drives a common-controls status bar with a progress control laid over its last part. After
 * create, layout has to run before anything is visible at its proper place, since both controls
 * start with zero size; it measures sample texts, sets the part edges and fits the progress
 * control into the rectangle left for it. Each refresh then feeds the tally's byte count to the
 * speed meter and rewrites the texts, while the next sync's text changes only through
 * show_next_sync.
 */
#include "win32gui/status_bar_win32.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "util/wide_text_win32.h"
#include "win32gui/dpi_win32.h"
#include "win32gui/layout.h"
#include "window/auto_sync_schedule.h"
#include "window/status_text.h"
#include "window/transfer_tally.h"

namespace {

constexpr int BAR_WIDTH = 260;
constexpr int PART_PADDING = 16;
// The values are the part indexes sent to the control and the order of `widths` in layout, whose
// loop also needs PROGRESS_BAR to come last.
enum Part { CRAWLS, SAVED, SPEED, NEXT_SYNC, PROGRESS_TEXT, PROGRESS_BAR, PART_COUNT };

void set_part(HWND bar, int part, const std::string& utf8) {
    const std::wstring text = utf8_to_utf16(utf8);
    SendMessageW(bar, SB_SETTEXTW, part, reinterpret_cast<LPARAM>(text.c_str()));
}

}  // namespace

void Win32StatusBar::create(HWND parent, int id) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    bar_ = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    // A child of the bar, so its coordinates are the bar's own and it is destroyed with it.
    progress_ = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE | PBS_SMOOTH, 0, 0, 0, 0, bar_,
                                nullptr, instance, nullptr);
    SendMessageW(progress_, PBM_SETRANGE32, 0, ProgressReading::STEPS);
}

int Win32StatusBar::height() const {
    RECT rect{};
    GetWindowRect(bar_, &rect);
    return rect.bottom - rect.top;
}

void Win32StatusBar::layout(HFONT font, UINT dpi) {
    // The font goes first, because the bar takes its height from it when it handles WM_SIZE.
    SendMessageW(bar_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SendMessageW(bar_, WM_SIZE, 0, 0);  // the bar fits itself to the bottom of its parent

    // Each text part is as wide as its widest text; the bar sits at the right end.
    const HDC dc = GetDC(bar_);
    const HGDIOBJ old = SelectObject(dc, font);
    const int padding = scale(PART_PADDING, static_cast<int>(dpi));
    int widths[PART_COUNT] = {
        text_width(dc, crawls_text(888)) + padding,
        text_width(dc, saved_text(88888)) + padding,
        text_width(dc, speed_status_text(999.99 * 1024 * 1024)) + padding,
        text_width(dc, next_auto_sync_text(WallClock::now())) + padding,
        text_width(dc, "100.0% (8888.88MB/8888.88MB)") + padding,
        0,
    };
    SelectObject(dc, old);
    ReleaseDC(bar_, dc);

    RECT client{};
    GetClientRect(bar_, &client);
    int edges[PART_COUNT];
    int right = 0;
    for (int i = 0; i < PROGRESS_BAR; ++i) edges[i] = right += widths[i];
    // The progress text takes up the slack so that the bar keeps its width: at 96 DPI, with a
    // client 1000 wide and a scroll bar of 17, its edge moves out to 723. If the texts already
    // reach 800 the edge stays there and the bar gets the smaller rest.
    edges[PROGRESS_TEXT] = std::max(edges[PROGRESS_TEXT], static_cast<int>(client.right) - scale(BAR_WIDTH, static_cast<int>(dpi)) -
                                                              metric_for_dpi(SM_CXVSCROLL, dpi));
    // -1 runs the last part to the window's right edge.
    edges[PROGRESS_BAR] = -1;
    SendMessageW(bar_, SB_SETPARTS, PART_COUNT, reinterpret_cast<LPARAM>(edges));

    RECT part{};
    SendMessageW(bar_, SB_GETRECT, PROGRESS_BAR, reinterpret_cast<LPARAM>(&part));
    const int inset = scale(2, static_cast<int>(dpi));
    MoveWindow(progress_, part.left + inset, part.top + inset, std::max(0, static_cast<int>(part.right - part.left) - 2 * inset),
               std::max(0, static_cast<int>(part.bottom - part.top) - 2 * inset), TRUE);
}

void Win32StatusBar::refresh(const TransferTally& tally, int running_crawls, SpeedMeter::Clock::time_point now) {
    // Added before the speed is read below, so that the figure includes this sample.
    speed_meter_.add(now, tally.bytes_received.load(std::memory_order_relaxed));
    set_part(bar_, CRAWLS, crawls_text(running_crawls));
    set_part(bar_, SAVED, saved_text(tally.videos_saved.load(std::memory_order_relaxed)));
    // Once nothing runs, nothing downloads: the window's last seconds no longer count.
    set_part(bar_, SPEED, speed_status_text(running_crawls > 0 ? speed_meter_.bytes_per_second() : 0));
    show_progress(tally);
}

void Win32StatusBar::show_progress(const TransferTally& tally) {
    const ProgressReading reading = read_progress(tally);
    const bool marquee = reading.kind == ProgressReading::Kind::busy;
    // The style and the animation are touched only when the state flips, not at every refresh.
    if (marquee != marquee_) {
        // A bar of unknown size runs back and forth; the style must be set before it starts.
        const LONG_PTR style = GetWindowLongPtrW(progress_, GWL_STYLE);
        if (marquee) SetWindowLongPtrW(progress_, GWL_STYLE, style | PBS_MARQUEE);
        SendMessageW(progress_, PBM_SETMARQUEE, marquee, 0);
        if (!marquee) SetWindowLongPtrW(progress_, GWL_STYLE, style & ~static_cast<LONG_PTR>(PBS_MARQUEE));
        marquee_ = marquee;
    }
    // A running marquee has no position; when it ends, this same call sets the real one.
    if (!marquee) SendMessageW(progress_, PBM_SETPOS, reading.steps, 0);
    set_part(bar_, PROGRESS_TEXT, reading.text);
}

void Win32StatusBar::show_next_sync(const std::string& text) { set_part(bar_, NEXT_SYNC, text); }
