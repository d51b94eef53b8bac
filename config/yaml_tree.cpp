#include "config/yaml_tree.h"

#include <yaml.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <regex>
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

// Plain scalars resolve after YAML 1.2's core schema; quoted ones are always text.
ordered_json resolve_plain(const std::string& s) {
    static const std::regex null_re("~|null|Null|NULL|");
    static const std::regex true_re("true|True|TRUE");
    static const std::regex false_re("false|False|FALSE");
    static const std::regex int_re("[-+]?[0-9]+");
    static const std::regex oct_re("0o[0-7]+");
    static const std::regex hex_re("0x[0-9a-fA-F]+");
    static const std::regex float_re("[-+]?(\\.[0-9]+|[0-9]+(\\.[0-9]*)?)([eE][-+]?[0-9]+)?");
    static const std::regex inf_re("[-+]?\\.(inf|Inf|INF)");
    static const std::regex nan_re("\\.(nan|NaN|NAN)");
    if (std::regex_match(s, null_re)) return nullptr;
    if (std::regex_match(s, true_re)) return true;
    if (std::regex_match(s, false_re)) return false;
    if (std::regex_match(s, int_re)) {
        errno = 0;
        char* end = nullptr;
        const long long v = std::strtoll(s.c_str(), &end, 10);
        if (errno == 0) return v;
        return std::strtod(s.c_str(), nullptr);  // too big for 64 bits: keep its size
    }
    if (std::regex_match(s, oct_re)) return static_cast<long long>(std::strtoull(s.c_str() + 2, nullptr, 8));
    if (std::regex_match(s, hex_re)) return static_cast<long long>(std::strtoull(s.c_str() + 2, nullptr, 16));
    if (std::regex_match(s, float_re)) return std::strtod(s.c_str(), nullptr);
    if (std::regex_match(s, inf_re)) return s[0] == '-' ? -INFINITY : INFINITY;
    if (std::regex_match(s, nan_re)) return NAN;
    return s;
}

std::optional<ordered_json> resolve_tagged(const std::string& tag, const std::string& value) {
    const std::string kind = tag.substr(TAG_PREFIX.size());
    if (kind == "str" || kind == "timestamp") return value;
    const ordered_json plain = resolve_plain(value);
    if (kind == "null" && plain.is_null()) return plain;
    if (kind == "bool" && plain.is_boolean()) return plain;
    if (kind == "int" && plain.is_number_integer()) return plain;
    if (kind == "float" && plain.is_number()) return ordered_json(plain.get<double>());
    return std::nullopt;
}

size_t count_nodes(const ordered_json& j) {
    size_t n = 1;
    if (j.is_structured())
        for (const auto& v : j) n += count_nodes(v);
    return n;
}

class Builder {
public:
    std::optional<std::string> error;

    void add(ordered_json value, const char* anchor) {
        if (error) return;
        nodes_ += value.is_structured() ? 0 : 1;
        if (nodes_ > MAX_NODES) {
            error = "文档过大（节点超过 " + std::to_string(MAX_NODES) + " 个）";
            return;
        }
        if (anchor) anchors_[anchor] = value;
        place(std::move(value));
    }

    void alias(const char* anchor) {
        const auto it = anchors_.find(anchor);
        if (it == anchors_.end()) {
            error = std::string("未定义的锚点：") + anchor;
            return;
        }
        nodes_ += count_nodes(it->second);
        if (nodes_ > MAX_NODES) {
            error = "别名展开过大（节点超过 " + std::to_string(MAX_NODES) + " 个）";
            return;
        }
        place(it->second);
    }

    void open(bool mapping, const char* anchor) {
        if (error) return;
        if (stack_.size() >= MAX_DEPTH) {
            error = "嵌套层数超过 " + std::to_string(MAX_DEPTH) + " 层";
            return;
        }
        ++nodes_;
        stack_.push_back(Frame{mapping ? ordered_json::object() : ordered_json::array(),
                               anchor ? std::optional<std::string>(anchor) : std::nullopt, std::nullopt});
    }

    void close() {
        if (error) return;
        Frame f = std::move(stack_.back());
        stack_.pop_back();
        if (f.anchor) anchors_[*f.anchor] = f.value;
        place(std::move(f.value));
    }

    std::optional<ordered_json> root;

private:
    struct Frame {
        ordered_json value;
        std::optional<std::string> anchor;
        std::optional<std::string> pending_key;
    };

    void place(ordered_json value) {
        if (stack_.empty()) {
            root = std::move(value);
            return;
        }
        Frame& top = stack_.back();
        if (top.value.is_array()) {
            top.value.push_back(std::move(value));
        } else if (!top.pending_key) {
            if (value.is_string()) top.pending_key = value.get<std::string>();
            else if (value.is_structured()) error = "不支持以映射或序列作为键";
            else top.pending_key = value.dump();
        } else {
            top.value[*top.pending_key] = std::move(value);
            top.pending_key.reset();
        }
    }

    std::vector<Frame> stack_;
    std::map<std::string, ordered_json> anchors_;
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
                if (s.tag && std::string(cstr(s.tag)) != "!") {
                    const std::string tag = cstr(s.tag);
                    std::optional<ordered_json> v;
                    if (tag.rfind(TAG_PREFIX, 0) == 0) v = resolve_tagged(tag, value);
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
