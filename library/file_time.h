#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// A file's modification time (the last-write time on Windows) as whole seconds since 1970,
// read and set on the file itself, never through a link at its name.

// nullopt when it cannot be read, or a link stands at the name.
[[nodiscard]] std::optional<std::int64_t> file_time_seconds(const std::filesystem::path& path);

// Sets the time to `seconds`; the error text on failure.
[[nodiscard]] std::optional<std::string> set_file_time(const std::filesystem::path& path, std::int64_t seconds);
