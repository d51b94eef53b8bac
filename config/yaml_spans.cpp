/*
 * Walks libyaml's event stream once and records where the root of the first document and its
 * nested mapping entries begin and end, in bytes. The mapper pulls events, recurses into
 * containers and converts libyaml's character marks through a table built beforehand. Items of a
 * sequence are walked but not kept, so a sequence is known just by its outer span. Errors travel
 * as a thrown Failure up to the one public function, which returns them as a value.
 */
#include "config/yaml_spans.h"

#include <yaml.h>

#include <optional>

namespace {

// libyaml frees what the parser holds, while the struct itself came from new, so both steps are
// needed, in this order.
struct ParserDeleter {
    void operator()(yaml_parser_t* p) const {
        yaml_parser_delete(p);
        delete p;
    }
};

// Frees the event's strings at scope end, also when a Failure is thrown. Copying is barred because
// two owners would free the same memory; the zeroed start makes deleting an unfilled event
// harmless.
struct Event {
    yaml_event_t event{};
    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    ~Event() { yaml_event_delete(&event); }
};

struct Failure {
    std::string text;
};

// libyaml's marks count characters (a CR LF pair as two); the editor needs bytes.
class Offsets {
public:
    // Records the byte where each character starts by skipping UTF-8 continuation bytes, then the
    // text's length as an end mark. For "é:" (bytes C3 A9 3A) the table is 0, 2, 3, so character 1
    // lies at byte 2.
    explicit Offsets(std::string_view text) {
        for (size_t i = 0; i < text.size(); ++i)
            if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts_.push_back(i);
        starts_.push_back(text.size());
    }
    // A mark past the table is clamped to the end of the text.
    size_t byte(size_t character) const { return character < starts_.size() ? starts_[character] : starts_.back(); }

private:
    std::vector<size_t> starts_;
};

class Mapper {
public:
    Mapper(yaml_parser_t* parser, std::string_view text) : parser_(parser), offsets_(text) {}

    void next(Event& e) {
        if (yaml_parser_parse(parser_, &e.event)) return;
        std::string text = parser_->problem ? parser_->problem : "YAML语法错误";
        text += "（第 " + std::to_string(parser_->problem_mark.line + 1) + " 行，第 " +
                std::to_string(parser_->problem_mark.column + 1) + " 列）";
        throw Failure{text};
    }

    // The node that starts with `e` (already read), with all it contains.
    YamlSpan node(const yaml_event_t& e, size_t depth) {
        // The root is depth 0. The limit bounds the recursion, and with it the use of the stack.
        if (depth > 256) throw Failure{"嵌套层数过多"};
        YamlSpan span;
        span.begin = offsets_.byte(e.start_mark.index);
        span.column = e.start_mark.column;
        switch (e.type) {
            case YAML_SCALAR_EVENT:
                span.kind = YamlSpan::Kind::Scalar;
                span.anchored = e.data.scalar.anchor != nullptr;
                span.scalar.assign(reinterpret_cast<const char*>(e.data.scalar.value), e.data.scalar.length);
                span.block_scalar = e.data.scalar.style == YAML_LITERAL_SCALAR_STYLE ||
                                    e.data.scalar.style == YAML_FOLDED_SCALAR_STYLE;
                span.end = offsets_.byte(e.end_mark.index);
                span.empty = span.begin == span.end;
                return span;
            case YAML_ALIAS_EVENT:
                span.kind = YamlSpan::Kind::Alias;
                span.end = offsets_.byte(e.end_mark.index);
                return span;
            case YAML_MAPPING_START_EVENT:
                span.kind = YamlSpan::Kind::Mapping;
                span.anchored = e.data.mapping_start.anchor != nullptr;
                span.flow = e.data.mapping_start.style == YAML_FLOW_MAPPING_STYLE;
                break;
            case YAML_SEQUENCE_START_EVENT:
                span.kind = YamlSpan::Kind::Sequence;
                span.anchored = e.data.sequence_start.anchor != nullptr;
                span.flow = e.data.sequence_start.style == YAML_FLOW_SEQUENCE_STYLE;
                break;
            default:
                throw Failure{"意外的YAML事件"};
        }
        const bool mapping = span.kind == YamlSpan::Kind::Mapping;
        for (;;) {
            Event child;
            next(child);
            const yaml_event_type_t t = child.event.type;
            if (t == YAML_MAPPING_END_EVENT || t == YAML_SEQUENCE_END_EVENT) {
                span.end = offsets_.byte(child.event.end_mark.index);
                return span;
            }
            YamlSpan first = node(child.event, depth + 1);
            if (!mapping) continue;
            // libyaml reports a missing value as an empty scalar, so a key is always followed by a
            // value event.
            Event value_event;
            next(value_event);
            span.entries.push_back({std::move(first), node(value_event.event, depth + 1)});
        }
    }

    YamlSpanDocument document() {
        YamlSpanDocument doc;
        std::optional<YamlSpan> root;
        for (;;) {
            Event e;
            next(e);
            switch (e.event.type) {
                case YAML_STREAM_END_EVENT:
                    // A text holding nothing but comments or blanks yields no document, hence no
                    // root.
                    if (!root) throw Failure{"配置文件为空"};
                    doc.root = std::move(*root);
                    return doc;
                case YAML_DOCUMENT_START_EVENT:
                    ++doc.documents;
                    break;
                case YAML_DOCUMENT_END_EVENT:
                    // Later documents are counted and still parsed to their end, so a syntax error
                    // in one of them fails the whole call.
                    if (doc.documents == 1) {
                        doc.explicit_end = !e.event.data.document_end.implicit;
                        doc.document_end = offsets_.byte(e.event.start_mark.index);
                    }
                    break;
                case YAML_SCALAR_EVENT:
                case YAML_ALIAS_EVENT:
                case YAML_MAPPING_START_EVENT:
                case YAML_SEQUENCE_START_EVENT: {
                    YamlSpan span = node(e.event, 0);
                    if (!root) root = std::move(span);
                    break;
                }
                default:
                    break;
            }
        }
    }

private:
    yaml_parser_t* parser_;
    Offsets offsets_;
};

}  // namespace

std::variant<YamlSpanDocument, YamlSpanError> map_yaml_spans(std::string_view utf8) {
    std::unique_ptr<yaml_parser_t, ParserDeleter> parser(new yaml_parser_t);
    if (!yaml_parser_initialize(parser.get())) return YamlSpanError{"YAML解析器初始化失败"};
    yaml_parser_set_encoding(parser.get(), YAML_UTF8_ENCODING);
    // libyaml keeps the pointer without copying, so the text must stay alive until the walk ends.
    yaml_parser_set_input_string(parser.get(), reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size());
    try {
        return Mapper(parser.get(), utf8).document();
    } catch (const Failure& f) {
        return YamlSpanError{f.text};
    }
}
