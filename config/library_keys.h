#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "config/config.h"
#include "config/name_template.h"

// The keys that shape the saved folder rather than the requests: how files are named, which
// time a finished video's file carries, and which files are made beside it. Each is optional
// (null counts as absent) and leaves today's folder when absent, apart from the file time.

// `file_time`: the time a whole video's file (and its sidecars) carries.
enum class FileTime {
    Publish,   // the video's publish time, when the feed gives one (the default)
    Download,  // the time the file was written
};

// The files made beside a whole video (`metadata`, or --metadata).
struct Sidecars {
    bool info_json = false;  // {stem}.info.json: the feed's element
    bool cover = false;      // {stem}.jpg/.png/.webp: the cover picture
    bool nfo = false;        // {stem}.nfo, and poster.jpg in the folder
    bool any() const { return info_json || cover || nfo; }
    bool operator==(const Sidecars&) const = default;
};

// Why the file's `file_name`, `file_time` or `metadata` cannot be used; nullopt when all can.
[[nodiscard]] std::optional<std::string> check_library_keys(const Config& config);

// The values of a checked file.
[[nodiscard]] NameTemplate file_name_of(const Config& config);
[[nodiscard]] FileTime file_time_of(const Config& config);
[[nodiscard]] Sidecars sidecars_of(const Config& config);

// "info_json,cover,nfo" (any subset, in any order) as the option gives it; the
// error text otherwise.
[[nodiscard]] std::variant<Sidecars, std::string> parse_sidecar_list(std::string_view text);
