#include "cookies/firefox_cookies.h"

#include <sqlite3.h>

#include <memory>
#include <random>
#include <system_error>

#include "util/files.h"

namespace fs = std::filesystem;

namespace {

// From this version of the database on, `expiry` counts milliseconds instead of seconds.
constexpr int MILLISECOND_EXPIRY_VERSION = 16;

// A folder only this user can read, removed with everything in it when the reading is done.
class PrivateCopy {
public:
    PrivateCopy() {
        std::random_device random;
        std::error_code ec;
        const fs::path base = fs::temp_directory_path(ec);
        if (ec) return;
        for (int attempt = 0; attempt < 20 && dir_.empty(); ++attempt) {
            const fs::path candidate = base / ("kuaishou-dl-cookies-" + std::to_string(random()) + std::to_string(random()));
            if (fs::create_directory(candidate, ec)) dir_ = candidate;
        }
        if (!dir_.empty()) fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    ~PrivateCopy() {
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    PrivateCopy(const PrivateCopy&) = delete;
    PrivateCopy& operator=(const PrivateCopy&) = delete;
    const fs::path& dir() const { return dir_; }

private:
    fs::path dir_;
};

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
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

// What a Cookie header can carry: no control characters, and no ";" that would end the
// cookie early.
bool sendable(const std::string& text, bool is_name) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F || c == ';' || (is_name && (c == '=' || c == ' '))) return false;
    return true;
}

std::variant<FirefoxCookies, std::string> read_copy(const fs::path& file, const std::string& shown) {
    sqlite3* raw = nullptr;
    // Read-write, and neither read-only nor immutable: only then does SQLite replay the WAL.
    const int rc = sqlite3_open_v2(path_to_utf8(file).c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    const std::unique_ptr<sqlite3, DbCloser> db(raw);
    if (rc != SQLITE_OK) return "无法打开 Cookie 数据库 " + shown + "：" + (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));

    StmtPtr version = prepare(db.get(), "PRAGMA user_version");
    if (!version || sqlite3_step(version.get()) != SQLITE_ROW)
        return "Cookie 数据库已损坏或不是 SQLite 数据库：" + shown + "（" + sqlite3_errmsg(db.get()) + "）";
    const int user_version = sqlite3_column_int(version.get(), 0);

    StmtPtr table = prepare(db.get(), "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'moz_cookies'");
    if (!table) return "Cookie 数据库已损坏或不是 SQLite 数据库：" + shown + "（" + sqlite3_errmsg(db.get()) + "）";
    const int found = sqlite3_step(table.get());
    if (found == SQLITE_DONE) return "不是 Firefox 的 Cookie 数据库（没有 moz_cookies 表）：" + shown;
    if (found != SQLITE_ROW) return "Cookie 数据库已损坏：" + shown + "（" + sqlite3_errmsg(db.get()) + "）";

    StmtPtr rows = prepare(db.get(),
                           "SELECT host, path, isSecure, expiry, name, value, originAttributes FROM moz_cookies "
                           "ORDER BY creationTime");
    if (!rows)
        return "Cookie 数据库缺少所需的列（数据库版本 " + std::to_string(user_version) + "，可能来自更新的 Firefox）：" + shown +
               "（" + sqlite3_errmsg(db.get()) + "）";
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
        if (cookie.domain.empty() || !cookie.path.starts_with('/') || cookie.name.empty() || !sendable(cookie.name, true) ||
            !sendable(cookie.value, false))
            continue;
        out.cookies.push_back(std::move(cookie));
    }
    if (step != SQLITE_DONE) return "Cookie 数据库已损坏：" + shown + "（" + sqlite3_errmsg(db.get()) + "）";
    return out;
}

}  // namespace

std::variant<FirefoxCookies, std::string> read_firefox_cookies(const fs::path& profile_dir) {
    const fs::path source = profile_dir / "cookies.sqlite";
    const std::string shown = path_to_utf8(source);
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) return "Firefox 配置文件中没有 Cookie 数据库：" + shown;

    const PrivateCopy copy;
    if (copy.dir().empty()) return "无法创建临时文件夹来复制 Cookie 数据库";
    const fs::path target = copy.dir() / "cookies.sqlite";
    if (!fs::copy_file(source, target, ec)) return "无法复制 Cookie 数据库 " + shown + "（" + error_text(ec) + "）";
    fs::path wal = source;
    wal += "-wal";
    if (fs::exists(wal, ec)) {
        fs::path wal_target = target;
        wal_target += "-wal";
        if (!fs::copy_file(wal, wal_target, ec)) return "无法复制 Cookie 数据库 " + path_to_utf8(wal) + "（" + error_text(ec) + "）";
    }
    return read_copy(target, shown);
}
