/*
 * Keeps each note in a named stream of the file, opened as if it were a file of its own. The three
 * operations share one way of building the stream's name, and each first turns away a path that is
 * a link, since opening the stream would follow it.
 */
#include "util/file_note.h"

#include <windows.h>

#include "util/wide_text_win32.h"

namespace {

// "video.mp4:kuaishou-dl.NAME": a stream of the file itself, invisible in the folder.
std::wstring stream_of(const std::filesystem::path& path, std::string_view name) {
    // A name for which the conversion yields no value falls back to the stream ending in "note".
    return path.wstring() + L":kuaishou-dl." + utf8_to_utf16_strict(name).value_or(L"note");
}

bool is_link(const std::filesystem::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a missing file would
    // count as a link.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

constexpr DWORD MAX_NOTE = 4096;

}  // namespace

std::optional<std::string> read_file_note(const std::filesystem::path& path, std::string_view name) {
    if (is_link(path)) return std::nullopt;
    HANDLE h = CreateFileW(stream_of(path, name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string value(MAX_NOTE, '\0');
    DWORD n = 0;
    const BOOL ok = ReadFile(h, value.data(), MAX_NOTE, &n, nullptr);
    CloseHandle(h);
    if (!ok) return std::nullopt;
    value.resize(n);
    return value;
}

void write_file_note(const std::filesystem::path& path, std::string_view name, std::string_view value) {
    if (value.size() > MAX_NOTE || is_link(path)) return;
    // CREATE_ALWAYS empties an existing stream, so a shorter note leaves no tail of the old one.
    HANDLE h = CreateFileW(stream_of(path, name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    DWORD n = 0;
    WriteFile(h, value.data(), static_cast<DWORD>(value.size()), &n, nullptr);
    CloseHandle(h);
}

void remove_file_note(const std::filesystem::path& path, std::string_view name) {
    if (is_link(path)) return;
    // Given a stream's name, this deletes that stream alone; the file and its contents stay.
    DeleteFileW(stream_of(path, name).c_str());
}
