#include "crawl/session.h"

#include <algorithm>

#include "config/library_keys.h"
#include "config/run_keys.h"
#include "runlog/runlog.h"
#include "sync/sync_run.h"
#include "util/files.h"

CrawlSession::CrawlSession(CrawlOptions opts, std::shared_ptr<const Config> own)
    : options(std::move(opts)),
      own_config(std::move(own)),
      save_dir((*own_config)["save_dir"].get<std::string>()),
      save_path(path_from_utf8(save_dir)),
      jobs(std::clamp(options.jobs.value_or(concurrent_downloads_of(*own_config)), 1, MAX_CONCURRENT_DOWNLOADS)),
      retries(std::clamp(options.retries.value_or(retries_of(*own_config)), 0, MAX_RETRIES)),
      transfers{[this] { return settings(); }, options.stop, options.text_widget, jobs > 1 ? &board_ : nullptr,
                options.observer, retries},
      name_template(file_name_of(*own_config)),
      naming{&name_template, options.user_id},
      library{file_time_of(*own_config), options.sidecars.value_or(sidecars_of(*own_config)), options.user_id} {}

CrawlSession::~CrawlSession() = default;

std::shared_ptr<const RequestSettings> CrawlSession::settings() const {
    auto in_force = config_in_force();
    if (!in_force) in_force = own_config;
    std::lock_guard lock(mutex_);
    if (!settings_ || settings_->config != in_force)
        settings_ = std::make_shared<const RequestSettings>(
            read_request_settings(in_force, *own_config, cookies.has_value()));
    return settings_;
}

void CrawlSession::warn_malformed(const VideoFacts& facts) const {
    for (const std::string& field : facts.malformed) {
        {
            std::lock_guard lock(mutex_);
            if (!warned_fields_.insert(field).second) continue;
        }
        log_info("[WARN] 视频信息字段 " + field + " 格式不对，已忽略（本次爬取不再提示）", view());
    }
}
