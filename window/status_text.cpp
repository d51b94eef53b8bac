#include "window/status_text.h"

#include <algorithm>
#include <cstdio>

#include "window/transfer_tally.h"

namespace {

constexpr double MIB = 1024.0 * 1024.0;
constexpr auto RELAXED = std::memory_order_relaxed;

std::string fixed(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

}  // namespace

std::string crawls_text(int running_crawls) { return "正在爬取：" + std::to_string(running_crawls) + " 个"; }

std::string saved_text(std::uint64_t videos_saved) { return "已保存视频：" + std::to_string(videos_saved) + " 个"; }

std::string speed_text(double bytes_per_second) {
    const double kib = bytes_per_second / 1024;
    if (kib < 1024) return fixed(kib, 1) + " KB/s";
    return fixed(kib / 1024, 2) + " MB/s";
}

std::string speed_status_text(double bytes_per_second) { return "速度：" + speed_text(bytes_per_second); }

ProgressReading read_progress(const TransferTally& tally) {
    ProgressReading reading;
    const int downloads = tally.running_downloads.load(RELAXED);
    const std::uint64_t total = tally.running_total.load(RELAXED);
    const std::uint64_t done = std::min(tally.running_done.load(RELAXED), total);
    if (downloads <= 0) return reading;
    if (tally.unsized_downloads.load(RELAXED) > 0 || total == 0) {
        reading.kind = ProgressReading::Kind::busy;
        return reading;
    }
    const double fraction = static_cast<double>(done) / static_cast<double>(total);
    reading.kind = ProgressReading::Kind::fraction;
    reading.steps = static_cast<int>(fraction * ProgressReading::STEPS);
    reading.text = fixed(fraction * 100, 1) + "% (" + fixed(static_cast<double>(done) / MIB, 2) + "MB/" +
                   fixed(static_cast<double>(total) / MIB, 2) + "MB)";
    return reading;
}
