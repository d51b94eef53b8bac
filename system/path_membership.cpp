/*
 * Decides whether a directory is named in a PATH-style list by reducing both sides to one normal
 * form and comparing the strings. is_in_path fetches the process's PATH and working directory for
 * path_list_contains, which runs normalize_path on the directory once and then on the entries
 * until one matches. For Windows paths, windows_absolute first takes off the root, so that
 * collapse can resolve ".." without climbing above it. The comparison is purely textual, so a link
 * and its target count as different.
 */
#include "system/path_membership.h"

#include <cstdlib>
#include <system_error>
#include <vector>

#include "util/files.h"
#include "util/text.h"

namespace {

bool is_sep(char c, PathStyle style) { return c == '/' || (style == PathStyle::Windows && c == '\\'); }

// Empty components never come out: "/usr//local/" gives "usr" and "local", and a string of
// separators gives an empty vector.
std::vector<std::string> split_components(std::string_view rest, PathStyle style) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && is_sep(rest[i], style)) ++i;
        size_t j = i;
        while (j < rest.size() && !is_sep(rest[j], style)) ++j;
        if (j > i) out.emplace_back(rest.substr(i, j - i));
        i = j;
    }
    return out;
}

std::string collapse(const std::string& prefix, std::string_view rest, PathStyle style) {
    std::vector<std::string> parts;
    for (auto& part : split_components(rest, style)) {
        if (part == ".") continue;
        // A ".." with nothing left to remove is dropped, so "/../.." ends as the bare prefix;
        // "/usr/./local/../bin" keeps usr, adds and removes local, then adds bin.
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(std::move(part));
    }
    const char sep = style == PathStyle::Windows ? '\\' : '/';
    std::string out = prefix;
    for (const auto& p : parts) {
        out += sep;
        out += p;
    }
    return out;
}

// Letters of the scripts that have case, folded the way Windows compares file names closely
// enough for a PATH entry.
char32_t fold_case(char32_t c) {
    // 0xD7 is the multiplication sign, which sits among the Latin-1 capitals but has no lower
    // case. These ranges shift by 0x20 (U+0410 to U+0430), the Cyrillic letters below by 0x50
    // (U+0401 to U+0451).
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB) ||
        (c >= 0x410 && c <= 0x42F))
        return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    return c;
}

std::string to_lower(std::string_view text) {
    std::u32string u = utf8_to_u32(text);
    for (auto& c : u) c = fold_case(c);
    return u32_to_utf8(u);
}

bool is_drive(std::string_view p) {
    return p.size() >= 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
}

// Splits a Windows path into its root ("c:", "\\server\share") and the rest; relative forms
// borrow from `cwd`.
std::string windows_absolute(std::string_view path, std::string_view cwd, std::string& root) {
    auto starts_sep = [](std::string_view s) { return !s.empty() && (s[0] == '\\' || s[0] == '/'); };
    if (path.size() >= 2 && starts_sep(path) && starts_sep(path.substr(1))) {
        // UNC: \\server\share\rest
        const auto comps = split_components(path, PathStyle::Windows);
        // Server and share both belong to the root, so ".." in the rest cannot leave the share.
        root = "\\\\" + (comps.size() > 0 ? comps[0] : "") + (comps.size() > 1 ? "\\" + comps[1] : "");
        std::string rest;
        for (size_t i = 2; i < comps.size(); ++i) rest += "\\" + comps[i];
        return rest;
    }
    if (is_drive(path)) {
        root = std::string(path.substr(0, 2));
        std::string_view rest = path.substr(2);
        if (starts_sep(rest)) return std::string(rest);
        // Drive-relative ("C:dir"): relative to the working directory when it is on that drive.
        if (is_drive(cwd) && to_lower(cwd.substr(0, 1)) == to_lower(path.substr(0, 1)))
            return std::string(cwd.substr(2)) + "\\" + std::string(rest);
        return "\\" + std::string(rest);
    }
    std::string cwd_root;
    // The recursion is one level deep, because the inner call gets an empty `cwd`. A path such as
    // "\Windows" takes only the root from it: with "E:\work" the result is root "E:" and rest
    // "\Windows".
    const std::string cwd_rest = cwd.empty() ? std::string() : windows_absolute(cwd, "", cwd_root);
    root = cwd_root;
    if (starts_sep(path)) return std::string(path);
    return cwd_rest + "\\" + std::string(path);
}

}  // namespace

std::string normalize_path(std::string_view path, std::string_view cwd, PathStyle style) {
    std::string out;
    if (style == PathStyle::Posix) {
        const std::string abs = (!path.empty() && path[0] == '/') ? std::string(path) : std::string(cwd) + "/" + std::string(path);
        out = collapse("", abs, style);
    } else {
        std::string root;
        const std::string rest = windows_absolute(path, cwd, root);
        for (auto& c : root)
            if (c == '/') c = '\\';
        out = to_lower(collapse(root, rest, style));
    }
    // collapse writes separators only in front of components, so the stripping matters just for a
    // root of bare separators.
    const char sep = style == PathStyle::Windows ? '\\' : '/';
    while (!out.empty() && out.back() == sep) out.pop_back();
    return out;
}

bool path_list_contains(std::string_view path_list, std::string_view dir, std::string_view cwd, PathStyle style) {
    const std::string target = normalize_path(dir, cwd, style);
    const char list_sep = style == PathStyle::Windows ? ';' : ':';
    size_t start = 0;
    for (;;) {
        const size_t end = path_list.find(list_sep, start);
        // When the list ends in a separator, `start` equals its size here; substr accepts that and
        // gives the empty last entry.
        const std::string_view piece = path_list.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (normalize_path(piece, cwd, style) == target) return true;
        if (end == std::string_view::npos) return false;
        start = end + 1;
    }
}

namespace {
std::string path_variable() {
#ifdef _WIN32
    const wchar_t* v = _wgetenv(L"PATH");
    return v ? path_to_utf8(std::filesystem::path(v)) : std::string();
#else
    const char* v = std::getenv("PATH");
    return v ? v : "";
#endif
}
}  // namespace

bool is_in_path(const std::filesystem::path& dir_path) {
    std::error_code ec;
    // The error_code overload gives an empty path on failure instead of throwing.
    const std::string cwd = path_to_utf8(std::filesystem::current_path(ec));
    return path_list_contains(path_variable(), path_to_utf8(dir_path), cwd, NATIVE_PATH_STYLE);
}
