#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

// How YAML scalars become values of the configuration tree.

// A plain (unquoted, untagged) scalar, resolved after YAML 1.2's core schema: null, booleans,
// decimal, octal (0o) and hexadecimal (0x) whole numbers, decimal fractions, .inf and .nan;
// anything else stays text. A whole number too big for 64 bits keeps its size as a
// floating-point number. Numbers are read the same way whatever the process's locale.
nlohmann::ordered_json resolve_plain(const std::string& text);

// A scalar with a standard tag (the part after "tag:yaml.org,2002:"): str, timestamp (kept as
// text), null, bool, int, float. nullopt when the tag is unknown or the text does not fit it.
std::optional<nlohmann::ordered_json> resolve_tagged(const std::string& kind, const std::string& text);
