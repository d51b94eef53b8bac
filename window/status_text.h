#pragma once

#include <cstdint>
#include <string>

struct TransferTally;

// The status bar's texts and its progress bar, read off the tally; every front end shows
// exactly these.

// How often the status bar reads the tally: a few times a second, never on a download's time.
inline constexpr int STATUS_REFRESH_MS = 300;

std::string crawls_text(int running_crawls);       // "正在爬取：2 个"
std::string saved_text(std::uint64_t videos_saved);  // "已保存视频：5 个"
std::string speed_text(double bytes_per_second);     // "12.3 KB/s", "1.25 MB/s"
std::string speed_status_text(double bytes_per_second);  // "速度：12.3 KB/s"

// The progress bar of the downloads running now, their bytes summed.
struct ProgressReading {
    enum class Kind {
        idle,      // nothing downloads: an empty bar without text
        busy,      // a download of unknown size runs: the bar only says it runs
        fraction,  // `fraction` of the bytes announced have arrived
    };
    static constexpr int STEPS = 1000;  // the bar's range, 0 to STEPS

    Kind kind = Kind::idle;
    int steps = 0;     // of STEPS, for Kind::fraction
    std::string text;  // "42.0% (1.50MB/3.57MB)" for Kind::fraction, else empty
};

// The counters change while they are read: what is shown is held within range.
ProgressReading read_progress(const TransferTally& tally);
