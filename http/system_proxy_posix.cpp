// Other systems keep their proxy settings in the variables that libcurl reads by itself.

#include "http/proxy.h"

namespace http {

std::optional<Proxy> system_proxy_for(std::string_view, std::stop_token) { return std::nullopt; }

}  // namespace http
