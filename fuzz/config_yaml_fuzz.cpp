// parse_yaml_document on any bytes: no crash, a tree within the nesting limit and the node
// budget, an error text for everything else; and the readers of the configuration values
// take whatever tree a file can produce.
#include <vector>

#include "config/yaml_tree.h"
#include "feed/config_values.h"
#include "fuzz/fuzz_check.h"
#include "util/text.h"

namespace {

using nlohmann::ordered_json;

struct Shape {
    size_t nodes = 0;
    size_t depth = 0;  // containers on the longest path down
};

// Walks the tree without recursion: a broken depth limit must show as a broken promise,
// not as a stack overflow in the checker.
Shape shape_of(const ordered_json& root) {
    Shape s;
    std::vector<std::pair<const ordered_json*, size_t>> todo{{&root, root.is_structured() ? 1 : 0}};
    while (!todo.empty()) {
        const auto [node, depth] = todo.back();
        todo.pop_back();
        ++s.nodes;
        s.depth = std::max(s.depth, depth);
        if (node->is_structured())
            for (const auto& child : *node) todo.emplace_back(&child, depth + (child.is_structured() ? 1 : 0));
    }
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = as_text(data, size);
    auto parsed = parse_yaml_document(text);
    if (const auto* error = std::get_if<YamlError>(&parsed)) {
        require(!error->text.empty(), "a refusal says why");
        if (is_valid_utf8(text)) require(is_valid_utf8(error->text), "the error text of a UTF-8 file is UTF-8");
        return 0;
    }
    const ordered_json& doc = std::get<ordered_json>(parsed);
    const Shape s = shape_of(doc);
    require(s.depth <= 256, "nesting stays within 256 levels, aliases included");
    require(s.nodes <= 1'000'000, "the tree stays within the node budget, aliases included");
    (void)doc.dump(-1, ' ', false, ordered_json::error_handler_t::replace);

    // What a crawl reads from a loaded configuration (loading guarantees a headers mapping).
    if (doc.is_object() && doc.contains("headers") && doc["headers"].is_object()) {
        (void)feed_headers(doc);
        (void)user_agent_header(doc);
        (void)timeout_of(doc);
        (void)interval_of(doc);
        (void)api_url_of(doc);
    }
    return 0;
}
