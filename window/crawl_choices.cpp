#include "window/crawl_choices.h"

#include <algorithm>
#include <cstdint>

CrawlChoices crawl_choices_from(const Config& config) {
    CrawlChoices choices;
    if (!config.is_object()) return choices;
    if (const auto sync = config.find("sync"); sync != config.end() && sync->is_boolean())
        choices.sync = sync->get<bool>();
    if (const auto jobs = config.find("concurrent_downloads"); jobs != config.end()) {
        // Held within range before narrowing, so that a huge value becomes the top, not a wrap.
        if (jobs->is_number_unsigned())
            choices.jobs = static_cast<int>(std::clamp<std::uint64_t>(jobs->get<std::uint64_t>(), MIN_JOBS, MAX_JOBS));
        else if (jobs->is_number_integer())
            choices.jobs = static_cast<int>(std::clamp<std::int64_t>(jobs->get<std::int64_t>(), MIN_JOBS, MAX_JOBS));
    }
    // A value out of range is the configuration's error to report at the next crawl; the
    // window does not guess what was meant.
    if (const auto hours = config.find("auto_sync_hours");
        hours != config.end() && hours->is_number_integer() && hours->get<std::int64_t>() >= 0 &&
        hours->get<std::int64_t>() <= MAX_AUTO_SYNC_HOURS)
        choices.auto_sync_hours = static_cast<int>(hours->get<std::int64_t>());
    return choices;
}

CrawlChoices initial_crawl_choices() {
    const auto config = read_config_as_written();
    return config ? crawl_choices_from(*config) : CrawlChoices{};
}
