#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

// Changes to config.yaml made as a person with a text editor would make them: only the values
// that change are rewritten, in place; comments, the order of keys, keys this program does not
// know, the byte-order mark and the line ends stay byte for byte.

// One key to set or take out. `key` is a top-level key ("interval") or one level below it
// ("headers.Cookie"). A value is a text, a number, a boolean or a list of those (written as
// [a, b], in place of a list that was there); nullopt takes the key out.
struct ConfigChange {
    std::string key;
    std::optional<nlohmann::ordered_json> value;
};

// Why the file could not be changed automatically: the key, and the whole line that says so
// ("无法自动修改配置项 headers.Cookie：……，请手动编辑 config.yaml").
struct ConfigEditRefusal {
    std::string key;
    std::string text;
};

// The text of config.yaml with `changes` made. A key that is not there is added: at the end
// of the top-level mapping, or as the last entry of its parent (a missing parent is added
// with it); taking out a key that is not there changes nothing. The result is read back and
// must differ from `text` only in the changed keys. Refused, naming the first key concerned,
// when the file does not load, holds more than one document, writes the mapping to change in
// flow style ({…}), puts an anchor or alias on the value or its parent, or holds a value that
// is not a single scalar where a scalar is to go.
[[nodiscard]] std::variant<std::string, ConfigEditRefusal> edit_config_text(std::string_view text,
                                                                           const std::vector<ConfigChange>& changes);

// A value as a YAML scalar that reads back as itself: texts double-quoted with escapes,
// numbers and booleans plain.
[[nodiscard]] std::string yaml_scalar_text(const nlohmann::ordered_json& value);

// The same for a list too: a flow list of such scalars ([], ["a", "b"]).
[[nodiscard]] std::string yaml_value_text(const nlohmann::ordered_json& value);

// config.example.yaml, carried inside the program: the text a new config.yaml starts from.
[[nodiscard]] std::string_view config_example_text();
