/*
 * Edits YAML text by splicing. The body is parsed twice, into a value tree and into byte spans,
 * and each change becomes a replacement of a span or an insertion at a line start. Editor gathers
 * these against the untouched text, so offsets stay valid until result() sorts and joins them
 * after the last change(). A refusal inside Editor travels as a thrown Refused, which
 * edit_config_text turns into a ConfigEditRefusal with a key. The edited text is then parsed again
 * and compared with the old tree put through the same changes.
 */
#include "config/config_edit.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "config/yaml_spans.h"
#include "config/yaml_tree.h"
#include "config_example.h"
#include "util/text.h"

using nlohmann::ordered_json;

namespace {

// Taken off before parsing, so offsets count from the first byte after it, and put back on the
// result.
const std::string BOM = "\xEF\xBB\xBF";

struct Refused {
    std::string reason;
};

// One piece of the old text replaced by new text; an insertion replaces nothing.
struct Splice {
    // Offsets into the text before the edit, `end` exclusive; other splices do not shift them.
    size_t begin = 0;
    size_t end = 0;
    std::string text;
};

// Splits at the first dot only: "headers.Cookie" gives {"headers", "Cookie"}, and "a.b.c" would
// give {"a", "b.c"}. The result has one or two parts, which callers rely on.
std::vector<std::string> key_path(const std::string& key) {
    const size_t dot = key.find('.');
    if (dot == std::string::npos) return {key};
    return {key.substr(0, dot), key.substr(dot + 1)};
}

// An empty list passes; a list holding a list or a mapping does not.
bool is_writable_value(const ordered_json& value) {
    if (value.is_primitive()) return true;
    return value.is_array() && std::all_of(value.begin(), value.end(), [](const ordered_json& v) { return v.is_primitive(); });
}

bool is_break(char c) { return c == '\n' || c == '\r'; }

size_t line_start(std::string_view text, size_t at) {
    while (at > 0 && !is_break(text[at - 1])) --at;
    return at;
}

// Just past the line break that ends the line holding `at` (or the end of the text).
size_t past_line(std::string_view text, size_t at) {
    while (at < text.size() && !is_break(text[at])) ++at;
    // CR and LF are tested in turn, so CRLF is passed as one break and a lone CR or LF works too.
    if (at < text.size() && text[at] == '\r') ++at;
    if (at < text.size() && text[at] == '\n') ++at;
    return at;
}

// True for an empty range, so a key at column 0 counts as having only blanks before it.
bool only_spaces(std::string_view text, size_t from, size_t to) {
    return std::all_of(text.begin() + from, text.begin() + to, [](char c) { return c == ' ' || c == '\t'; });
}

// Where the lines a node occupies end. A block (a literal scalar, a nested mapping) ends where
// the next token starts, often at the start of a later line.
size_t past_node(std::string_view text, const YamlSpan& node) {
    const size_t start = line_start(text, node.end);
    // If only indentation stands before node.end on its line, that line belongs to the next token
    // and is left out. The `start > node.begin` test keeps a node within one line from ending
    // before it begins; such a node takes its whole line, trailing comment included.
    if (start > node.begin && only_spaces(text, start, node.end)) return start;
    return past_line(text, node.end);
}

class Editor {
public:
    Editor(std::string_view text, const YamlSpanDocument& doc) : text_(text), doc_(doc) {
        // Added lines take the style of the first line break: CRLF if a CR stands before the first
        // LF, otherwise LF, also when the text has no LF at all.
        const size_t lf = text.find('\n');
        if (lf != std::string_view::npos && lf > 0 && text[lf - 1] == '\r') eol_ = "\r\n";
    }

    // Records one change and leaves text_ alone. Keys are looked up in the original spans, so a
    // change does not see the ones recorded before it.
    void change(const ConfigChange& c) {
        const std::vector<std::string> path = key_path(c.key);
        const YamlSpan& root = doc_.root;
        if (root.kind != YamlSpan::Kind::Mapping) throw Refused{"config.yaml 的顶层不是映射"};
        check_container(root, "config.yaml 的顶层");
        if (c.value && !is_writable_value(*c.value)) throw Refused{"新值只能是文本、数字、布尔值或由它们组成的列表"};
        const YamlSpanEntry* entry = find(root, path[0]);
        if (path.size() == 1) {
            change_in(root, entry, path[0], c.value, root_indent());
            return;
        }
        if (!entry) {
            // Children of one missing parent gather here, so setting headers.A and headers.B gives
            // a single `headers:` with two lines below it. Taking out a child of a missing parent
            // needs no edit.
            if (c.value) pending_parents_[path[0]] += indent(root_indent() + 2) + path[1] + ": " + yaml_value_text(*c.value) + eol_;
            return;
        }
        const YamlSpan& parent = entry->value;
        // An anchored mapping can be read elsewhere through an alias, so an edit here would change
        // that place too.
        if (parent.kind == YamlSpan::Kind::Alias || parent.anchored) throw Refused{path[0] + " 用了锚点或别名（& 或 *）"};
        // The parent is a bare `headers:` with no value. Its first entry goes on the line below,
        // two columns further in than the parent's key, and a comment after the colon stays.
        if (parent.kind == YamlSpan::Kind::Scalar && parent.empty && !parent.block_scalar) {
            if (c.value) add(past_line(text_, parent.end), path[1] + ": " + yaml_value_text(*c.value), entry->key.column + 2);
            return;
        }
        if (parent.kind != YamlSpan::Kind::Mapping) throw Refused{path[0] + " 不是映射"};
        check_container(parent, path[0]);
        // A new entry lines up with the first one: under a child at column 4 it is written at
        // column 4.
        change_in(parent, find(parent, path[1]), path[1], c.value, parent.entries.empty() ? 0 : parent.entries[0].key.column);
    }

    // To be called once, after the last change: it copies the gathered parents and additions
    // onward without emptying them, so a second call would write them twice.
    std::string result() {
        for (const auto& [parent, lines] : pending_parents_) add_top(parent + ":" + eol_ + lines);
        for (const auto& [at, lines] : additions_) splices_.push_back({at, at, lines});
        // At one place, what is added goes before what is replaced or taken out from there on
        // (a new last entry of a mapping whose next line is the key taken out).
        std::stable_sort(splices_.begin(), splices_.end(), [](const Splice& a, const Splice& b) {
            return a.begin != b.begin ? a.begin < b.begin : (a.begin == a.end && b.begin != b.end);
        });
        std::string out;
        size_t cursor = 0;
        for (const Splice& s : splices_) {
            // Splices may touch but not overlap. With an insertion at 17 and a removal of 17 to
            // 39, the insertion leaves the cursor at 17 and the removal passes; in the other order
            // the cursor would be at 39 and the insertion would be refused.
            if (s.begin < cursor) throw Refused{"同一处有两项修改"};
            out.append(text_.substr(cursor, s.begin - cursor));
            out += s.text;
            cursor = s.end;
        }
        out.append(text_.substr(cursor));
        return out;
    }

private:
    // Entries are added and removed as whole lines, which a mapping written in braces does not
    // offer.
    static void check_container(const YamlSpan& map, const std::string& where) {
        if (map.flow) throw Refused{where + " 是流式写法的映射（{…}）"};
        if (map.anchored) throw Refused{where + " 用了锚点或别名（& 或 *）"};
    }

    static const YamlSpanEntry* find(const YamlSpan& map, const std::string& key) {
        const YamlSpanEntry* found = nullptr;  // the last one counts, as when the file is read
        for (const YamlSpanEntry& e : map.entries)
            if (e.key.kind == YamlSpan::Kind::Scalar && e.key.scalar == key) found = &e;
        return found;
    }

    // Keys of a block mapping must share one column, so new top-level keys follow the first one,
    // even where the whole mapping is indented.
    size_t root_indent() const { return doc_.root.entries.empty() ? 0 : doc_.root.entries[0].key.column; }
    static std::string indent(size_t n) { return std::string(n, ' '); }

    void change_in(const YamlSpan& map, const YamlSpanEntry* entry, const std::string& key,
                   const std::optional<ordered_json>& value, size_t column) {
        if (!entry) {
            if (!value) return;
            const std::string line = key + ": " + yaml_value_text(*value);
            // Told apart by address: a top-level key goes to the end of the document, below any
            // closing comments, while a nested one goes right after its parent's last entry.
            if (&map == &doc_.root) add_top(indent(column) + line + eol_);
            else add(past_node(text_, map.entries.back().value), line, column);
            return;
        }
        const YamlSpan& v = entry->value;
        if (v.kind == YamlSpan::Kind::Alias || v.anchored) throw Refused{"它的值用了锚点或别名（& 或 *）"};
        // A list may take the place of a list; a single value only that of a single value.
        const bool list = v.kind == YamlSpan::Kind::Sequence && (!value || value->is_array());
        // A mapping is refused even when it is only to be taken out. A list may be written over a
        // scalar, but not a scalar over a list.
        if (v.kind != YamlSpan::Kind::Scalar && !list) throw Refused{"它的值不是单个值（是映射或序列）"};
        const bool block = v.block_scalar || (list && !v.flow);
        if (!value) {
            // A removal takes whole lines, from the key's indentation to past its value, so
            // nothing else may stand before the key; `? cookies_file` fails this test.
            const size_t start = line_start(text_, entry->key.begin);
            if (!only_spaces(text_, start, entry->key.begin)) throw Refused{"它不是独占一行的键"};
            splices_.push_back({start, block ? past_node(text_, v) : past_line(text_, v.end), ""});
            return;
        }
        const std::string written = yaml_value_text(*value);
        if (list && block) {
            // A block list's items stand on the lines below the key; the new list goes right
            // after the key's colon, and the items' lines go.
            const size_t colon = text_.find(':', entry->key.end);
            if (colon == std::string_view::npos || !only_spaces(text_, entry->key.end, colon))
                throw Refused{"它的键后面找不到冒号"};
            // Everything after the colon goes, comments beside the key and between the items
            // included. The replaced range runs past the last item's line break, so a new one is
            // written.
            splices_.push_back({colon + 1, past_node(text_, v), " " + written + eol_});
        } else if (v.empty) {
            // A missing value has no space before it: `cookies_file:` has to become `cookies_file:
            // "c.txt"`.
            splices_.push_back({v.begin, v.end, " " + written});
        } else if (v.block_scalar && past_node(text_, v) <= v.end) {
            // The block's span includes its last line break, so one is written again; without it
            // the next key would join this line.
            splices_.push_back({v.begin, past_node(text_, v), written + eol_});
        } else {
            splices_.push_back({v.begin, v.end, written});
        }
    }

    // A new entry on a line of its own at `at`, the start of a line (or the end of the text).
    void add(size_t at, const std::string& line, size_t column) {
        // Entries added at one offset share one string and so keep the order in which they were
        // added.
        std::string& lines = additions_[at];
        // Text without a final line break gets one before the first addition only: "interval: 2"
        // plus retries gives "interval: 2\nretries: 2\n".
        if (lines.empty() && at == text_.size() && !text_.empty() && !is_break(text_.back())) lines += eol_;
        lines += indent(column) + line + eol_;
    }

    void add_top(const std::string& lines) {
        // With an explicit `...`, new keys go above that line, because the document ends there.
        const size_t at = doc_.explicit_end ? line_start(text_, doc_.document_end) : text_.size();
        std::string& pending = additions_[at];
        if (pending.empty() && at == text_.size() && !text_.empty() && !is_break(text_.back())) pending += eol_;
        pending += lines;
    }

    // Both this view and doc_ refer to the caller's data, which must outlive the editor.
    std::string_view text_;
    const YamlSpanDocument& doc_;
    std::string eol_ = "\n";
    std::vector<Splice> splices_;
    std::map<size_t, std::string> additions_;
    std::map<std::string, std::string> pending_parents_;
};

// What the file should read as once the changes are made.
ordered_json expected_after(ordered_json config, const std::vector<ConfigChange>& changes) {
    for (const ConfigChange& c : changes) {
        const std::vector<std::string> path = key_path(c.key);
        ordered_json* parent = &config;
        if (path.size() == 2) {
            // operator[] would create a missing parent as null, so a removal below one stops here
            // and the expected tree stays unchanged.
            if (!c.value && (!config.contains(path[0]) || !config[path[0]].is_object())) continue;
            parent = &config[path[0]];
        }
        // A null parent, as an empty `headers:` reads, becomes an object on this assignment,
        // matching the entry spliced in below it.
        if (c.value) (*parent)[path.back()] = *c.value;
        else if (parent->is_object()) parent->erase(path.back());
    }
    return config;
}

std::string refusal_text(const std::string& key, const std::string& reason) {
    return "无法自动修改配置项 " + key + "：" + reason + "，请手动编辑 config.yaml";
}

}  // namespace

std::string yaml_scalar_text(const ordered_json& value) {
    if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
    if (value.is_null()) return "null";
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // JSON has no notation for these and dump() would write null, so YAML's own spellings are
        // used.
        if (std::isnan(d)) return ".nan";
        if (std::isinf(d)) return d > 0 ? ".inf" : "-.inf";
        return value.dump();
    }
    if (value.is_number()) return value.dump();
    // Texts are quoted even where plain style would do, so "true", "12" and "null" do not read
    // back as a boolean, a number or null.
    const std::string text = value.is_string() ? value.get<std::string>() : value.dump();
    std::string out = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        // Unsigned, so that UTF-8 bytes from 0x80 up are not taken for negative values below 0x20.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const std::string_view rest = std::string_view(text).substr(i);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            static const char hex[] = "0123456789ABCDEF";
            // Two hex digits, high half first: byte 0x1B gives \x1B. CR comes this way too, as
            // \x0D.
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        } else if (rest.substr(0, 2) == "\xC2\x85") {  // the line breaks YAML knows besides LF and CR
            out += "\\N";
            // The sequence has two bytes; the loop's own step passes the other one.
            ++i;
        } else if (rest.substr(0, 3) == "\xE2\x80\xA8" || rest.substr(0, 3) == "\xE2\x80\xA9") {
            // U+2028 and U+2029 differ only in their third byte.
            out += rest[2] == '\xA8' ? "\\L" : "\\P";
            i += 2;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string yaml_value_text(const ordered_json& value) {
    if (!value.is_array()) return yaml_scalar_text(value);
    std::string out = "[";
    // A size above 1 means an item already follows the bracket, so the first item gets no comma.
    for (const ordered_json& item : value) out += (out.size() > 1 ? ", " : "") + yaml_scalar_text(item);
    return out + "]";
}

std::variant<std::string, ConfigEditRefusal> edit_config_text(std::string_view text,
                                                             const std::vector<ConfigChange>& changes) {
    // Returned before any check, so even text that would not load comes back as it is. This also
    // makes front() below valid.
    if (changes.empty()) return std::string(text);
    const std::string& first_key = changes.front().key;
    const bool bom = text.substr(0, BOM.size()) == BOM;
    const std::string_view body = bom ? text.substr(BOM.size()) : text;
    if (!is_valid_utf8(body)) return ConfigEditRefusal{first_key, refusal_text(first_key, "config.yaml 不是有效的UTF-8文本")};

    const auto old_tree = parse_yaml_document(body);
    auto spans = map_yaml_spans(body);
    // Tested before the tree's error, so a file of several documents is refused for that reason
    // whatever the tree parser reports.
    if (const auto* doc = std::get_if<YamlSpanDocument>(&spans); doc && doc->documents > 1)
        return ConfigEditRefusal{first_key, refusal_text(first_key, "config.yaml 包含多个YAML文档")};
    if (const auto* err = std::get_if<YamlError>(&old_tree))
        return ConfigEditRefusal{first_key, refusal_text(first_key, "config.yaml 无法读取（" + err->text + "）")};
    if (const auto* err = std::get_if<YamlSpanError>(&spans))
        return ConfigEditRefusal{first_key, refusal_text(first_key, "config.yaml 无法读取（" + err->text + "）")};
    const auto& doc = std::get<YamlSpanDocument>(spans);

    Editor editor(body, doc);
    std::string edited;
    for (const ConfigChange& c : changes) {
        try {
            editor.change(c);
        } catch (const Refused& r) {
            // The first refusal ends the whole edit; no partly changed text is returned.
            return ConfigEditRefusal{c.key, refusal_text(c.key, r.reason)};
        }
    }
    try {
        edited = editor.result();
    } catch (const Refused& r) {
        // An overlap shows only once all splices are sorted and is not tied to one change, so the
        // first key is named.
        return ConfigEditRefusal{first_key, refusal_text(first_key, r.reason)};
    }

    // Read back: the new text must load and say what the old one said but for the changes.
    const ordered_json expected = expected_after(std::get<ordered_json>(old_tree), changes);
    const auto new_tree = parse_yaml_document(edited);
    if (!std::holds_alternative<ordered_json>(new_tree) || std::get<ordered_json>(new_tree) != expected) {
        std::string key = first_key;
        if (const auto* got = std::get_if<ordered_json>(&new_tree)) {
            for (const ConfigChange& c : changes) {
                // Only the top-level part is compared: for headers.Cookie that is all of /headers.
                // If the new text does not load there is nothing to compare, and the first key
                // stays named.
                const ordered_json::json_pointer pointer("/" + c.key.substr(0, c.key.find('.')));
                if (!got->contains(pointer) || !expected.contains(pointer) || got->at(pointer) != expected.at(pointer)) {
                    key = c.key;
                    break;
                }
            }
        }
        return ConfigEditRefusal{key, refusal_text(key, "改写后的文件读回与预期不符")};
    }
    return (bom ? BOM : std::string()) + edited;
}

std::string_view config_example_text() { return CONFIG_EXAMPLE_TEXT; }
