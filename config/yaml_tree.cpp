/*
 * Parses one YAML document into an ordered JSON tree by feeding libyaml's events to a builder.
 * Open containers sit on a stack; a finished node, whether a scalar, an expanded alias or a closed
 * container, goes into the container on top, or becomes the root when the stack is empty. Scalars
 * are typed before they reach the builder, according to tag and quoting. The builder records the
 * first problem and ignores further calls; the parse loop looks for it after each event and adds
 * the position.
 */
#include "config/yaml_tree.h"

#include "config/yaml_scalar.h"

#include <yaml.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <vector>

using nlohmann::ordered_json;

namespace {

constexpr size_t MAX_DEPTH = 256;
constexpr size_t MAX_NODES = 1'000'000;

struct ParserDeleter {
    void operator()(yaml_parser_t* p) const {
        yaml_parser_delete(p);
        delete p;
    }
};

struct EventGuard {
    yaml_event_t event{};
    ~EventGuard() { yaml_event_delete(&event); }
};

std::string position(size_t line, size_t column) {
    return "（第 " + std::to_string(line + 1) + " 行，第 " + std::to_string(column + 1) + " 列）";
}

const std::string TAG_PREFIX = "tag:yaml.org,2002:";

// Builds the tree from parser events. Every node counts against the node budget: those the
// file writes, every copy an alias expands to, and the copy kept for each anchor, so that no
// arrangement of anchors and aliases can make the tree (or the work of building it) much
// larger than the budget. An alias also counts with its whole height against the nesting
// limit, so that aliases of aliases cannot build a tree deeper than a file could write.
class Builder {
public:
    std::optional<std::string> error;

    void add(ordered_json value, const char* anchor) {
        if (error) return;
        if (!count(1)) return;
        // The anchor's copy must be taken before the value is moved into the tree. A scalar counts
        // as size 1 and height 0, since it holds no container.
        if (anchor && !remember(anchor, value, 1, 0)) return;
        place(std::move(value), 1, 0);
    }

    void alias(const char* anchor) {
        if (error) return;
        // An anchor is known once its node is complete, so an alias inside the very container it
        // names fails here unless an earlier node used the same name.
        const auto it = anchors_.find(anchor);
        if (it == anchors_.end()) {
            error = std::string("未定义的锚点：") + anchor;
            return;
        }
        const Anchored& a = it->second;
        // The open containers plus the alias's own height give the final depth: with 254 open, a
        // height of 2 reaches 256 and fits, a height of 3 does not.
        if (stack_.size() + a.height > MAX_DEPTH) {
            error = "嵌套层数超过 " + std::to_string(MAX_DEPTH) + " 层（别名展开后）";
            return;
        }
        if (!count(a.size)) return;
        place(a.value, a.size, a.height);
    }

    void open(bool mapping, const char* anchor) {
        if (error) return;
        if (stack_.size() >= MAX_DEPTH) {
            error = "嵌套层数超过 " + std::to_string(MAX_DEPTH) + " 层";
            return;
        }
        if (!count(1)) return;
        Frame f;
        f.value = mapping ? ordered_json::object() : ordered_json::array();
        if (anchor) f.anchor = anchor;
        stack_.push_back(std::move(f));
    }

    void close() {
        if (error) return;
        // libyaml pairs each start with an end, so an open frame exists here. Size and height are
        // final just now, which is why a container's anchor is recorded at its close.
        Frame f = std::move(stack_.back());
        stack_.pop_back();
        if (f.anchor && !remember(*f.anchor, f.value, f.size, f.height)) return;
        place(std::move(f.value), f.size, f.height);
    }

    std::optional<ordered_json> root;

private:
    struct Frame {
        ordered_json value;
        std::optional<std::string> anchor;
        std::optional<std::string> pending_key;
        size_t size = 1;    // nodes in this subtree, itself included
        size_t height = 1;  // containers on the longest path down, itself included
    };
    struct Anchored {
        ordered_json value;
        size_t size = 0;
        size_t height = 0;
    };

    // The total only grows. An anchored list of 9 scalars costs 10 as written, 10 for the kept
    // copy and 10 for each alias. On false the error is already set, and the caller must stop.
    bool count(size_t n) {
        nodes_ += n;
        if (nodes_ <= MAX_NODES) return true;
        error = "文档过大（节点超过 " + std::to_string(MAX_NODES) + " 个，含别名展开）";
        return false;
    }

    bool remember(const std::string& name, const ordered_json& value, size_t size, size_t height) {
        if (!count(size)) return false;
        // Reusing a name replaces the earlier anchor for the aliases that follow; those already
        // expanded keep their value.
        anchors_[name] = Anchored{value, size, height};
        return true;
    }

    void place(ordered_json value, size_t size, size_t height) {
        if (stack_.empty()) {
            root = std::move(value);
            return;
        }
        Frame& top = stack_.back();
        // Adds the finished child to the parent's totals. For [a, [b]] the inner list has size 2
        // and height 1, so the outer one ends with size 4 and height 2.
        top.size += size;
        top.height = std::max(top.height, height + 1);
        if (top.value.is_array()) {
            top.value.push_back(std::move(value));
        } else if (!top.pending_key) {
            // In a mapping, nodes arrive alternately as key and value. Scalar keys that are not
            // text take their JSON form, so a plain 0x10 becomes "16" and an empty plain key
            // "null".
            if (value.is_string()) top.pending_key = value.get<std::string>();
            else if (value.is_structured()) error = "不支持以映射或序列作为键";
            else top.pending_key = value.dump();
        } else {
            // A repeated key overwrites the earlier value and keeps its first position.
            top.value[*top.pending_key] = std::move(value);
            top.pending_key.reset();
        }
    }

    std::vector<Frame> stack_;
    std::map<std::string, Anchored> anchors_;
    size_t nodes_ = 0;
};

const char* cstr(const yaml_char_t* s) { return reinterpret_cast<const char*>(s); }

// Tags are shown the way they are written in a file: "!!python/object", not the long form.
std::string tag_error(const std::string& tag, const std::string& where) {
    const std::string shown = tag.rfind(TAG_PREFIX, 0) == 0 ? "!!" + tag.substr(TAG_PREFIX.size()) : tag;
    return "不支持的YAML标签：" + shown + where;
}

}  // namespace

std::variant<ordered_json, YamlError> parse_yaml_document(std::string_view utf8) {
    std::unique_ptr<yaml_parser_t, ParserDeleter> parser(new yaml_parser_t);
    if (!yaml_parser_initialize(parser.get())) return YamlError{"YAML解析器初始化失败"};
    yaml_parser_set_encoding(parser.get(), YAML_UTF8_ENCODING);
    yaml_parser_set_input_string(parser.get(), reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size());

    Builder builder;
    int documents = 0;
    for (;;) {
        // One guard per event frees it at the end of the turn. The anchor and tag pointers below
        // point into the event, so the builder copies the names it keeps.
        EventGuard ev;
        if (!yaml_parser_parse(parser.get(), &ev.event)) {
            const yaml_parser_t& p = *parser;
            std::string text = "YAML语法错误：";
            text += p.problem ? p.problem : "未知错误";
            if (p.context) text += std::string("（") + p.context + "）";
            text += position(p.problem_mark.line, p.problem_mark.column);
            return YamlError{text};
        }
        const yaml_event_t& e = ev.event;
        const auto where = [&] { return position(e.start_mark.line, e.start_mark.column); };
        switch (e.type) {
            case YAML_STREAM_END_EVENT:
                // A document without content still gives a null root, which is returned as such; a
                // text with no document at all is the error.
                if (documents == 0 || !builder.root) return YamlError{"配置文件为空"};
                return std::move(*builder.root);
            case YAML_DOCUMENT_START_EVENT:
                if (++documents > 1) return YamlError{"配置文件只能包含一个YAML文档" + where()};
                break;
            case YAML_ALIAS_EVENT:
                builder.alias(cstr(e.data.alias.anchor));
                break;
            case YAML_SCALAR_EVENT: {
                const auto& s = e.data.scalar;
                const std::string value(cstr(s.value), s.length);
                const char* anchor = s.anchor ? cstr(s.anchor) : nullptr;
                // A tag decides even over quotes, so !!int "12" is the number 12. The bare "!"
                // names no type: it falls through to the last branch, which keeps 12 as text.
                if (s.tag && std::string(cstr(s.tag)) != "!") {
                    const std::string tag = cstr(s.tag);
                    std::optional<ordered_json> v;
                    if (tag.rfind(TAG_PREFIX, 0) == 0) v = resolve_tagged(tag.substr(TAG_PREFIX.size()), value);
                    if (!v) return YamlError{tag_error(tag, where())};
                    builder.add(std::move(*v), anchor);
                } else if (s.style == YAML_PLAIN_SCALAR_STYLE && !s.tag) {
                    builder.add(resolve_plain(value), anchor);
                } else {
                    builder.add(value, anchor);
                }
                break;
            }
            case YAML_SEQUENCE_START_EVENT:
            case YAML_MAPPING_START_EVENT: {
                const bool mapping = e.type == YAML_MAPPING_START_EVENT;
                const yaml_char_t* tag = mapping ? e.data.mapping_start.tag : e.data.sequence_start.tag;
                const yaml_char_t* anchor = mapping ? e.data.mapping_start.anchor : e.data.sequence_start.anchor;
                if (tag) {
                    const std::string t = cstr(tag);
                    if (t != TAG_PREFIX + (mapping ? "map" : "seq") && t != "!")
                        return YamlError{tag_error(t, where())};
                }
                builder.open(mapping, anchor ? cstr(anchor) : nullptr);
                break;
            }
            case YAML_SEQUENCE_END_EVENT:
            case YAML_MAPPING_END_EVENT:
                builder.close();
                break;
            default:
                break;
        }
        if (builder.error) return YamlError{*builder.error + where()};
    }
}
