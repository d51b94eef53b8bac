#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Puts `bytes` at `path` whole or not at all: they are written to a temporary file of a
// unique name beside it (a hidden name that no reader takes for a sidecar), handed to the
// disk, and renamed over the old file. A link at `path` is refused, never written through.
// The error text on failure (the temporary file is then removed).
[[nodiscard]] std::optional<std::string> replace_file(const std::filesystem::path& path, std::string_view bytes);
