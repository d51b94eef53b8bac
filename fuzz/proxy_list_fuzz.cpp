// The two lists of a Windows proxy setting on any bytes: list, host and port separated by
// NULs. A proxy chosen for a scheme is an http:// address with a port and no separator in it;
// an exemption is never lost by adding entries; "<local>" and "*" exempt what they promise.
#include <string>

#include "fuzz/fuzz_check.h"
#include "http/proxy_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [list, rest] = split_at_nul(as_text(data, size));
    const auto [host, port_bytes] = split_at_nul(rest);
    int port = 0;
    for (char c : port_bytes.substr(0, 2)) port = port * 256 + static_cast<unsigned char>(c);

    for (const char* scheme : {"http", "https"}) {
        if (const auto proxy = http::proxy_for_scheme(list, scheme)) {
            require(proxy->starts_with("http://") && proxy->size() > 7, "a proxy is an http:// address");
            require(proxy->find_first_of("; \t\r\n") == std::string::npos, "a proxy holds no separator");
            require(proxy->find(':', 7) != std::string::npos, "a proxy names a port");
        }
        const bool exempt = http::bypassed(list, scheme, host, port);
        require(!exempt || http::bypassed(std::string(list) + ";example.invalid", scheme, host, port),
                "an entry more never takes an exemption away");
        require(http::bypassed(std::string(list) + ";*", scheme, host, port), "\"*\" exempts every host");
        if (host.find('.') == std::string_view::npos)
            require(http::bypassed(std::string(list) + " <local>", scheme, host, port), "<local> exempts a dotless host");
    }
    return 0;
}
