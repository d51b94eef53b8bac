/*
 * Reads the end time of the newest clean run through a read-only connection of its own instead of
 * Archive, whose open would create a missing file. A failure on the way gives nullopt, not an
 * error.
 */
#include "sync/last_clean_sync.h"

#include <sqlite3.h>

#include "sync/archive.h"
#include "util/files.h"

std::optional<std::string> last_clean_sync(const std::filesystem::path& save_path) {
    const std::filesystem::path file = save_path / ARCHIVE_FILE_NAME;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path_to_utf8(file).c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    // SQLite may hand back a handle even when the open fails, so it is owned before rc is checked.
    SqlitePtr db(raw);
    if (rc != SQLITE_OK) return std::nullopt;
    sqlite3_busy_timeout(raw, 1000);
    sqlite3_stmt* stmt_raw = nullptr;
    if (sqlite3_prepare_v2(raw, "SELECT ended_at FROM runs WHERE clean = 1 ORDER BY id DESC LIMIT 1", -1, &stmt_raw,
                           nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt_raw);
        return std::nullopt;
    }
    StatementPtr stmt(stmt_raw);
    if (sqlite3_step(stmt_raw) != SQLITE_ROW) return std::nullopt;
    const unsigned char* text = sqlite3_column_text(stmt_raw, 0);
    if (!text) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(text));
}
