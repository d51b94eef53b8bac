#pragma once

#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

// Reads one YAML document of plain data into a generic tree. Only the standard data types
// are built: mappings, sequences, texts, numbers, booleans and null (time stamps stay text).
// Any other tag, more than one document, nesting deeper than a few hundred levels, or an
// alias expansion that would grow the tree past a fixed node budget is an error: a hostile
// file fails cleanly instead of exhausting memory or the stack.
struct YamlError {
    std::string text;  // what went wrong, with the line and column where libyaml knows them
};

[[nodiscard]] std::variant<nlohmann::ordered_json, YamlError> parse_yaml_document(std::string_view utf8);
