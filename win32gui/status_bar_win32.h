#pragma once

#include <windows.h>

#include <string>

#include "window/speed_meter.h"

struct TransferTally;

// The Win32 window's status bar: how many crawls run, how many videos were saved since the
// window opened, the total download speed, when the next automatic sync runs, the running
// downloads' progress as text and as a bar at the right end. The same texts as every front
// end's (window/status_text.h); it reads the tally when refreshed, on the window's timer.
class Win32StatusBar {
public:
    void create(HWND parent, int id);

    // After the window's size, font or DPI changed: the bar's own height, and its parts.
    void layout(HFONT font, UINT dpi);

    void refresh(const TransferTally& tally, int running_crawls, SpeedMeter::Clock::time_point now);

    // "下次自动同步：14:30", or empty while automatic sync is off.
    void show_next_sync(const std::string& text);

    HWND handle() const { return bar_; }
    int height() const;

private:
    void show_progress(const TransferTally& tally);

    HWND bar_ = nullptr;
    HWND progress_ = nullptr;
    SpeedMeter speed_meter_;
    bool marquee_ = false;
};
