#pragma once

#include <optional>
#include <stop_token>

#include "links/link_resolve.h"

class LogView;

// The User-Agent and time-out a share link is followed with: config.yaml's, as written (the
// link must be followed before the id it names can fill the templates). nullopt after the line
// that says why they cannot be had.
[[nodiscard]] std::optional<LinkRequest> link_request_from_config(std::stop_token stop, LogView* text_widget);
