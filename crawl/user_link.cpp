/*
 * Builds a link request in two steps, reading the configuration and then drawing the User-Agent
 * and time-out from it; a failure in either step is logged here and ends in nullopt.
 */
#include "crawl/user_link.h"

#include <memory>

#include "config/config.h"
#include "feed/request_settings.h"
#include "runlog/runlog.h"

std::optional<LinkRequest> link_request_from_config(std::stop_token stop, LogView* text_widget) {
    const auto raw = read_config_as_written();
    if (!raw) {
        // The load names what is wrong with the file, as a crawl's first line always has.
        log_info(load_config("").message, text_widget);
        return std::nullopt;
    }
    const auto config = std::make_shared<const Config>(*raw);
    const RequestSettings settings = read_request_settings(config, *config);
    const auto* headers = std::get_if<std::vector<http::Header>>(&settings.user_agent);
    const auto* timeout = std::get_if<double>(&settings.timeout);
    if (!headers || !timeout) {
        // The time-out's failure is logged only when the User-Agent was read; if both failed, the
        // User-Agent's is the one shown.
        const http::Failure& f = headers ? std::get<http::Failure>(settings.timeout) : std::get<http::Failure>(settings.user_agent);
        log_info("[ERR] 链接解析失败：" + f.text, text_widget);
        return std::nullopt;
    }
    return LinkRequest{*headers, *timeout, std::move(stop)};
}
