#include "feed/request_settings.h"

#include "feed/config_values.h"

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

RequestSettings read_request_settings(std::shared_ptr<const Config> config, const Config& own_config,
                                      bool cookie_replaced) {
    const Config effective = with_own_profile(*config, own_config);
    return RequestSettings{std::move(config), feed_headers(effective, cookie_replaced), user_agent_header(effective),
                           timeout_of(effective), interval_of(effective), api_url_of(effective)};
}
