#pragma once

#include <optional>
#include <string>

// Controls of the in-memory registry that replaces HKEY_CURRENT_USER\Environment on systems
// without a registry. Tests set it up before calling add_to_path_windows and look at it
// afterwards. Not thread-safe: one test at a time.
namespace registry_standin {

enum class ValueType { Sz, ExpandSz, Binary };

struct Store {
    std::optional<std::string> open_failure;   // when set, opening the key fails with this text
    std::optional<std::string> write_failure;  // when set, writing PATH is refused with this text

    std::optional<std::string> path_text;  // the stored PATH; absent: no such value
    ValueType path_type = ValueType::ExpandSz;

    int open_handles = 0;  // keys opened and not yet closed
    int opens = 0;         // keys opened successfully since the last reset
    int writes = 0;        // successful writes since the last reset
    int announcements = 0; // announce_environment_change calls since the last reset
};

// The process-wide store; reset() puts it back to an empty, openable key without PATH.
Store& store();
void reset();

}  // namespace registry_standin
