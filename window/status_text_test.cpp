// The status bar's figures that every window shows, read off the tally.

#include "window/status_text.h"

#include <gtest/gtest.h>

#include "window/transfer_tally.h"

namespace {

TEST(StatusText, Counts) {
    EXPECT_EQ(crawls_text(0), "正在爬取：0 个");
    EXPECT_EQ(crawls_text(3), "正在爬取：3 个");
    EXPECT_EQ(saved_text(12), "已保存视频：12 个");
}

TEST(StatusText, SpeedSwitchesToMegabytesAtOneMebibyte) {
    const std::pair<double, std::string> cases[] = {
        {0, "0.0 KB/s"},
        {512, "0.5 KB/s"},
        {1024 * 1023.94, "1023.9 KB/s"},
        {1024 * 1024, "1.00 MB/s"},
        {1024 * 1024 * 12.345, "12.35 MB/s"},
    };
    for (const auto& [bytes_per_second, text] : cases) EXPECT_EQ(speed_text(bytes_per_second), text);
    EXPECT_EQ(speed_status_text(2048), "速度：2.0 KB/s");
}

struct Tally {
    int downloads = 0;
    int unsized = 0;
    std::uint64_t done = 0;
    std::uint64_t total = 0;
};

TEST(StatusText, ProgressOfTheRunningDownloads) {
    struct Case {
        const char* name;
        Tally tally;
        ProgressReading::Kind kind;
        int steps;
        std::string text;
    };
    constexpr std::uint64_t MIB = 1024 * 1024;
    const Case cases[] = {
        {"nothing runs", {0, 0, 5, 10}, ProgressReading::Kind::idle, 0, ""},
        {"one of unknown size", {2, 1, MIB, 3 * MIB}, ProgressReading::Kind::busy, 0, ""},
        {"sizes not known yet", {1, 0, 0, 0}, ProgressReading::Kind::busy, 0, ""},
        {"a third", {1, 0, MIB, 3 * MIB}, ProgressReading::Kind::fraction, 333, "33.3% (1.00MB/3.00MB)"},
        {"two summed", {2, 0, 3 * MIB / 2, 2 * MIB}, ProgressReading::Kind::fraction, 750, "75.0% (1.50MB/2.00MB)"},
        // Read while it changes: the bytes may run ahead of the sizes.
        {"held within range", {1, 0, 5 * MIB, 4 * MIB}, ProgressReading::Kind::fraction, 1000,
         "100.0% (4.00MB/4.00MB)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransferTally tally;
        tally.running_downloads = c.tally.downloads;
        tally.unsized_downloads = c.tally.unsized;
        tally.running_done = c.tally.done;
        tally.running_total = c.tally.total;
        const ProgressReading reading = read_progress(tally);
        EXPECT_EQ(reading.kind, c.kind);
        EXPECT_EQ(reading.steps, c.steps);
        EXPECT_EQ(reading.text, c.text);
    }
}

}  // namespace
