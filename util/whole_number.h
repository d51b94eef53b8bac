#pragma once

#include <optional>
#include <string_view>

// Reads a page limit: white space at both ends is ignored, then an optional sign and one or
// more ASCII digits. A value past the 64-bit range saturates (a limit that large is no
// limit in practice). Anything else is not a whole number.
[[nodiscard]] std::optional<long long> parse_whole_number(std::string_view text);
