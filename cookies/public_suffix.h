#pragma once

#include <string_view>

// Whether `domain` (lower case, without a leading dot) is a suffix under which anyone may
// register names: a top-level domain, a registry's second level ("com.cn", "co.uk") or a
// hosting platform's shared domain ("github.io"). A cookie for such a domain would go to
// every site beneath it. The list is a built-in selection of the common ones, not the whole
// public suffix list.
[[nodiscard]] bool is_public_suffix(std::string_view domain);
