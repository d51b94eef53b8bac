#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// Where each node of a YAML text lies, as libyaml reports it: the map an editor needs to
// rewrite one value and leave every other byte alone. Offsets are byte offsets into the text
// given (libyaml counts characters; they are converted here).

struct YamlSpanEntry;

struct YamlSpan {
    enum class Kind { Scalar, Mapping, Sequence, Alias };
    Kind kind = Kind::Scalar;
    bool flow = false;          // a mapping or sequence written in brackets ({…}, […])
    bool block_scalar = false;  // a literal (|) or folded (>) scalar
    bool anchored = false;      // carries an anchor (&name)
    bool empty = false;         // a scalar with no text at all (`key:` and nothing after)
    std::string scalar;         // a scalar's value
    size_t begin = 0;           // the node's first byte (its anchor or tag, if any)
    size_t end = 0;             // one past its last byte; for blocks, where the next token starts
    size_t column = 0;          // the column of `begin`, in characters
    std::vector<YamlSpanEntry> entries;  // a mapping's entries, in the order of the text
};

struct YamlSpanEntry {
    YamlSpan key;
    YamlSpan value;
};

struct YamlSpanDocument {
    YamlSpan root;
    size_t documents = 0;         // how many documents the text holds (only the first is mapped)
    bool explicit_end = false;    // the first document ends with `...`
    size_t document_end = 0;      // where that `...` starts
};

struct YamlSpanError {
    std::string text;
};

// The spans of the first document of a UTF-8 text without a byte-order mark.
[[nodiscard]] std::variant<YamlSpanDocument, YamlSpanError> map_yaml_spans(std::string_view utf8);
