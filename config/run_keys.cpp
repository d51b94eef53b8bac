#include "config/run_keys.h"

namespace {

struct RunKey {
    const char* name;
    int low, high, absent;
};

constexpr RunKey CONCURRENT_DOWNLOADS{"concurrent_downloads", 1, MAX_CONCURRENT_DOWNLOADS, 1};
constexpr RunKey RETRIES{"retries", 0, MAX_RETRIES, 0};
constexpr RunKey AUTO_SYNC_HOURS{"auto_sync_hours", 0, MAX_AUTO_SYNC_HOURS, 0};

bool is_absent(const Config& config, const RunKey& key) {
    return !config.contains(key.name) || config[key.name].is_null();
}

std::optional<std::string> check(const Config& config, const RunKey& key) {
    if (is_absent(config, key)) return std::nullopt;
    const Config& v = config[key.name];
    const std::string range = std::to_string(key.low) + " 到 " + std::to_string(key.high);
    if (!v.is_number_integer() || v.get<long long>() < key.low || v.get<long long>() > key.high)
        return std::string("配置项 ") + key.name + " 必须是 " + range + " 之间的整数，实际是：" + v.dump();
    return std::nullopt;
}

int value_of(const Config& config, const RunKey& key) {
    return is_absent(config, key) ? key.absent : static_cast<int>(config[key.name].get<long long>());
}

}  // namespace

std::optional<std::string> check_run_keys(const Config& config) {
    if (auto err = check(config, CONCURRENT_DOWNLOADS)) return err;
    if (auto err = check(config, RETRIES)) return err;
    return check(config, AUTO_SYNC_HOURS);
}

int concurrent_downloads_of(const Config& config) { return value_of(config, CONCURRENT_DOWNLOADS); }

int retries_of(const Config& config) { return value_of(config, RETRIES); }

int auto_sync_hours_of(const Config& config) { return value_of(config, AUTO_SYNC_HOURS); }
