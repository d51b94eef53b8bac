#include "crawl/session.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>

#include "config/run_keys.h"
#include "crawl/config_values.h"
#include "crawl/sync.h"
#include "util/files.h"

namespace {

// The headers of one configuration with the profile's two headers taken from another: they
// keep their place in the mapping, only their values change.
Config with_own_profile(const Config& config, const Config& own_config) {
    Config copy = config;
    Config& headers = copy["headers"];
    for (const char* name : {"Referer", "profile_referer"})
        if (headers.is_object() && own_config.contains("headers") && own_config["headers"].contains(name))
            headers[name] = own_config["headers"][name];
    return copy;
}

}  // namespace

RequestSettings read_request_settings(std::shared_ptr<const Config> config, const Config& own_config) {
    const Config effective = with_own_profile(*config, own_config);
    return RequestSettings{std::move(config), feed_headers(effective), user_agent_header(effective),
                           timeout_of(effective), interval_of(effective), api_url_of(effective)};
}

CrawlSession::CrawlSession(CrawlOptions opts, std::shared_ptr<const Config> own)
    : options(std::move(opts)),
      own_config(std::move(own)),
      save_dir((*own_config)["save_dir"].get<std::string>()),
      save_path(path_from_utf8(save_dir)),
      jobs(std::clamp(options.jobs.value_or(concurrent_downloads_of(*own_config)), 1, MAX_CONCURRENT_DOWNLOADS)),
      retries(std::clamp(options.retries.value_or(retries_of(*own_config)), 0, MAX_RETRIES)) {}

CrawlSession::~CrawlSession() = default;

std::shared_ptr<const RequestSettings> CrawlSession::settings() const {
    auto in_force = config_in_force();
    if (!in_force) in_force = own_config;
    std::lock_guard lock(mutex_);
    if (!settings_ || settings_->config != in_force)
        settings_ = std::make_shared<const RequestSettings>(read_request_settings(in_force, *own_config));
    return settings_;
}

bool CrawlSession::pause(double seconds) const {
    std::mutex m;
    std::condition_variable_any woken;
    std::unique_lock lock(m);
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    woken.wait_until(lock, options.stop, until, [] { return false; });
    return !options.stop.stop_requested();
}
