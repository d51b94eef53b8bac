#include "cookies/firefox_cookies.h"

#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>

#include "cookies/sqlite_snapshot.h"
#include "util/files.h"

namespace fs = std::filesystem;

namespace {

// From this version of the database on, `expiry` counts milliseconds instead of seconds.
constexpr int MILLISECOND_EXPIRY_VERSION = 16;

// Reads of a database that keeps changing under the reader, or that reads as damaged, before
// the last reason is given; each waits a little longer for the writer to be done.
constexpr int READ_ATTEMPTS = 5;
constexpr std::chrono::milliseconds ATTEMPT_PAUSE{50};

struct StmtFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

StmtPtr prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    return StmtPtr(raw);
}

std::string column_text(sqlite3_stmt* s, int column) {
    const auto* text = sqlite3_column_text(s, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(s, column)))
                : std::string();
}

// A reading that failed: `damaged` when reading the files again may give a whole database.
struct ReadFailure {
    std::string text;
    bool damaged = false;
};

std::string damaged_text(const std::string& shown, sqlite3* db) {
    return "Cookie 数据库已损坏：" + shown + "（" + sqlite3_errmsg(db) + "）";
}

// Every page of the database read through once: a pair of files that did not belong together
// shows here, where a query that touches only some pages could miss it.
std::optional<std::string> quick_check(sqlite3* db, const std::string& shown) {
    StmtPtr check = prepare(db, "PRAGMA quick_check(1)");
    if (!check || sqlite3_step(check.get()) != SQLITE_ROW) return damaged_text(shown, db);
    const std::string verdict = column_text(check.get(), 0);
    if (verdict != "ok") return "Cookie 数据库已损坏：" + shown + "（" + verdict + "）";
    return std::nullopt;
}

std::variant<FirefoxCookies, ReadFailure> read_image(const std::string& image, const std::string& shown) {
    const SqlitePtr db = open_image(image);
    if (!db) return ReadFailure{"无法打开 Cookie 数据库 " + shown + "（SQLite 无法在内存中打开它）"};

    StmtPtr version = prepare(db.get(), "PRAGMA user_version");
    if (!version || sqlite3_step(version.get()) != SQLITE_ROW)
        return ReadFailure{"Cookie 数据库已损坏或不是 SQLite 数据库：" + shown + "（" + sqlite3_errmsg(db.get()) + "）", true};
    const int user_version = sqlite3_column_int(version.get(), 0);
    if (auto damage = quick_check(db.get(), shown)) return ReadFailure{*damage, true};

    StmtPtr table = prepare(db.get(), "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'moz_cookies'");
    if (!table) return ReadFailure{damaged_text(shown, db.get()), true};
    const int found = sqlite3_step(table.get());
    if (found == SQLITE_DONE) return ReadFailure{"不是 Firefox 的 Cookie 数据库（没有 moz_cookies 表）：" + shown};
    if (found != SQLITE_ROW) return ReadFailure{damaged_text(shown, db.get()), true};

    StmtPtr rows = prepare(db.get(),
                           "SELECT host, path, isSecure, expiry, name, value, originAttributes FROM moz_cookies "
                           "ORDER BY creationTime");
    if (!rows)
        return ReadFailure{"Cookie 数据库缺少所需的列（数据库版本 " + std::to_string(user_version) +
                           "，可能来自更新的 Firefox）：" + shown + "（" + sqlite3_errmsg(db.get()) + "）"};
    FirefoxCookies out;
    int step;
    while ((step = sqlite3_step(rows.get())) == SQLITE_ROW) {
        if (!column_text(rows.get(), 6).empty()) {
            ++out.containers;
            continue;
        }
        Cookie cookie;
        std::string host = column_text(rows.get(), 0);
        cookie.host_only = !host.starts_with('.');
        if (!cookie.host_only) host.erase(0, 1);
        cookie.domain = std::move(host);
        cookie.path = column_text(rows.get(), 1);
        cookie.secure = sqlite3_column_int(rows.get(), 2) != 0;
        const std::int64_t expiry = sqlite3_column_int64(rows.get(), 3);
        cookie.expiry = user_version >= MILLISECOND_EXPIRY_VERSION ? expiry / 1000 : expiry;
        cookie.name = column_text(rows.get(), 4);
        cookie.value = column_text(rows.get(), 5);
        const CookieRefusal refusal = refusal_of(cookie);
        if (refusal == CookieRefusal::PublicSuffix) out.public_suffix.push_back(cookie.domain);
        if (refusal != CookieRefusal::None) continue;
        out.cookies.push_back(std::move(cookie));
    }
    if (step != SQLITE_DONE) return ReadFailure{damaged_text(shown, db.get()), true};
    return out;
}

}  // namespace

std::variant<FirefoxCookies, std::string> read_firefox_cookies(const fs::path& profile_dir,
                                                               const std::function<void()>& between_reads) {
    const fs::path source = profile_dir / "cookies.sqlite";
    const std::string shown = path_to_utf8(source);
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) return "Firefox 配置文件中没有 Cookie 数据库：" + shown;

    std::string last_failure;
    for (int attempt = 0; attempt < READ_ATTEMPTS; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(ATTEMPT_PAUSE * attempt);
        const SnapshotFiles files = read_snapshot_files(source, between_reads);
        if (files.state == SnapshotFiles::State::Failed) return files.error;
        if (files.state == SnapshotFiles::State::Changed) {
            last_failure = "Cookie 数据库在读取期间一直被改写（" + std::to_string(READ_ATTEMPTS) +
                           " 次读取均不一致，请关闭 Firefox 后重试）：" + shown;
            continue;
        }
        auto read = read_image(replay_wal(files.db, files.wal), shown);
        if (auto* cookies = std::get_if<FirefoxCookies>(&read)) return std::move(*cookies);
        const ReadFailure& failure = std::get<ReadFailure>(read);
        if (!failure.damaged) return failure.text;
        last_failure = failure.text;
    }
    return last_failure;
}
