/*
 * Turns a time point into local date and time text: the public functions pass a strftime pattern
 * to one shared formatter.
 */
#include "runlog/clock.h"

#include <ctime>

namespace {

std::tm local_tm(std::chrono::system_clock::time_point when) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    // Filled in place, not in a static shared by threads: log_info makes its stamp before taking
    // its lock.
    std::tm out{};
#ifdef _WIN32
    localtime_s(&out, &t);
#else
    localtime_r(&t, &out);
#endif
    return out;
}

std::string format(std::chrono::system_clock::time_point when, const char* pattern) {
    const std::tm tm = local_tm(when);
    char buf[64];
    const size_t n = std::strftime(buf, sizeof buf, pattern, &tm);
    // strftime returns 0 when the text and its terminator exceed the 64 bytes, which gives an
    // empty string.
    return std::string(buf, n);
}

}  // namespace

std::string local_time_text(std::chrono::system_clock::time_point when) {
    return format(when, "%Y-%m-%d %H:%M:%S");
}

std::string local_time_compact(std::chrono::system_clock::time_point when) {
    return format(when, "%Y%m%d_%H%M%S");
}

std::string log_stamp() { return "[" + local_time_text() + "]"; }

std::string local_time_formatted(std::chrono::system_clock::time_point when, const char* pattern) {
    return format(when, pattern);
}
