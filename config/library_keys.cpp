/*
 * Reads the optional keys file_name, file_time and metadata from a loaded config.
 * check_library_keys returns the first problem as a message, while the reader functions return
 * values and use defaults for absent keys. Run the check first: file_name_of throws if file_name
 * is not text. Sidecar names from the config and from a comma-separated text go through the same
 * add_sidecar.
 */
#include "config/library_keys.h"

namespace {

// contains() comes first because operator[] on a const object needs an existing key. A key with no
// value reads as null and counts as absent.
bool is_absent(const Config& config, const char* key) { return !config.contains(key) || config[key].is_null(); }

// One name of the list; false for a name it does not know.
bool add_sidecar(Sidecars& sidecars, std::string_view name) {
    // Names must match exactly, spaces and case included; a repeated name just sets its flag
    // again.
    if (name == "info_json") sidecars.info_json = true;
    else if (name == "cover") sidecars.cover = true;
    else if (name == "nfo") sidecars.nfo = true;
    else return false;
    return true;
}

std::variant<Sidecars, std::string> sidecars_in(const Config& list) {
    Sidecars sidecars;
    if (!list.is_array()) return std::string("必须是列表，例如 [info_json, cover, nfo]");
    for (const Config& entry : list) {
        // The type is tested first, as get<std::string>() throws on anything but text.
        if (!entry.is_string() || !add_sidecar(sidecars, entry.get<std::string>()))
            return "只能列出 info_json、cover、nfo，实际有：" + entry.dump();
    }
    return sidecars;
}

}  // namespace

std::optional<std::string> check_library_keys(const Config& config) {
    if (!is_absent(config, "file_name")) {
        const Config& value = config["file_name"];
        if (!value.is_string()) return std::string("配置项 file_name 必须是文本");
        auto parsed = parse_name_template(value.get<std::string>());
        if (auto* err = std::get_if<TemplateError>(&parsed)) return "配置项 file_name 模板错误：" + err->text;
    }
    if (!is_absent(config, "file_time")) {
        const Config& value = config["file_time"];
        if (!value.is_string() || (value != "publish" && value != "download"))
            return "配置项 file_time 必须是 publish 或 download，实际是：" + value.dump();
    }
    if (!is_absent(config, "metadata")) {
        auto parsed = sidecars_in(config["metadata"]);
        if (auto* err = std::get_if<std::string>(&parsed)) return "配置项 metadata " + *err;
    }
    return std::nullopt;
}

NameTemplate file_name_of(const Config& config) {
    const std::string text = is_absent(config, "file_name") ? std::string(DEFAULT_FILE_NAME)
                                                            : config["file_name"].get<std::string>();
    auto parsed = parse_name_template(text);
    if (auto* pieces = std::get_if<NameTemplate>(&parsed)) return std::move(*pieces);
    // Relies on DEFAULT_FILE_NAME being a valid template; otherwise std::get would throw.
    return std::get<NameTemplate>(parse_name_template(DEFAULT_FILE_NAME));
}

FileTime file_time_of(const Config& config) {
    return !is_absent(config, "file_time") && config["file_time"] == "download" ? FileTime::Download : FileTime::Publish;
}

Sidecars sidecars_of(const Config& config) {
    if (is_absent(config, "metadata")) return {};
    auto parsed = sidecars_in(config["metadata"]);
    const auto* sidecars = std::get_if<Sidecars>(&parsed);
    return sidecars ? *sidecars : Sidecars{};
}

std::variant<Sidecars, std::string> parse_sidecar_list(std::string_view text) {
    Sidecars sidecars;
    size_t start = 0;
    // `<=` lets an empty last name be seen: "cover," has size 6, start becomes 6, and the empty
    // name is refused, as is an empty text. For "cover,nfo" start goes 0, 6, 10 and the loop ends.
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view name = text.substr(start, comma - start);
        if (!add_sidecar(sidecars, name))
            return "只能列出 info_json、cover、nfo（以逗号分隔），实际有：" + std::string(name);
        start = comma + 1;
    }
    return sidecars;
}
