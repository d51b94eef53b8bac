#include "sync/archive.h"

#include <chrono>
#include <thread>

#include <sqlite3.h>

#include "runlog/clock.h"
#include "util/files.h"

namespace {

// The wait for a lock held by another connection, in steps short enough that a stop request
// ends it at once...
constexpr auto BUSY_TIMEOUT = std::chrono::seconds(30);
constexpr auto BUSY_STEP = std::chrono::milliseconds(20);
// ...and the whole wait, including the few cases where SQLite answers "busy" at once
// instead of waiting (a database being recovered, a lock needed to switch the journal).
constexpr auto BUSY_DEADLINE = std::chrono::seconds(60);
constexpr auto BUSY_RETRY_PAUSE = std::chrono::milliseconds(20);

constexpr const char* SCHEMA = R"sql(
CREATE TABLE runs (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    started_at TEXT NOT NULL,
    ended_at TEXT,
    clean INTEGER  -- null while running (and forever, when the run was killed); 1 clean; 0 not
);
CREATE TABLE videos (
    video_id TEXT PRIMARY KEY NOT NULL,
    file_name TEXT NOT NULL,
    size INTEGER NOT NULL,
    caption TEXT NOT NULL,
    feed_item TEXT NOT NULL,
    saved_at TEXT NOT NULL,
    run_id INTEGER NOT NULL  -- the run that saved the file or last found it whole
);
PRAGMA user_version = 1;
)sql";

bool is_busy(int rc) { return (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED; }

ArchiveError error_of(sqlite3* db) { return ArchiveError{sqlite3_errmsg(db)}; }

// SQLite's busy handler: true to try again after a short step, false to give up (the
// statement then fails as busy).
int on_busy(void* data, int tries) {
    auto& wait = *static_cast<BusyWait*>(data);
    const auto now = std::chrono::steady_clock::now();
    if (tries == 0) wait.since = now;
    if (wait.stop.stop_requested() || now - wait.since >= BUSY_TIMEOUT) return 0;
    std::this_thread::sleep_for(BUSY_STEP);
    return 1;
}

// Runs `attempt` until it is not refused as busy, the wait has lasted too long, or a stop is
// requested.
template <typename Attempt>
int waiting_while_busy(const std::stop_token& stop, Attempt attempt) {
    const auto deadline = std::chrono::steady_clock::now() + BUSY_DEADLINE;
    for (;;) {
        const int rc = attempt();
        if (!is_busy(rc) || stop.stop_requested() || std::chrono::steady_clock::now() >= deadline) return rc;
        std::this_thread::sleep_for(BUSY_RETRY_PAUSE);
    }
}

int exec(sqlite3* db, const std::stop_token& stop, const char* sql) {
    return waiting_while_busy(stop, [&] { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); });
}

int step(sqlite3_stmt* stmt, const std::stop_token& stop) {
    return waiting_while_busy(stop, [&] {
        const int rc = sqlite3_step(stmt);
        if (is_busy(rc)) sqlite3_reset(stmt);
        return rc;
    });
}

// Makes a statement ready for its next use, whatever the last one did.
struct StatementUse {
    sqlite3_stmt* stmt;
    ~StatementUse() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

void bind(sqlite3_stmt* stmt, int index, const std::string& text) {
    sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}
void bind(sqlite3_stmt* stmt, int index, std::int64_t number) { sqlite3_bind_int64(stmt, index, number); }

// Steps a statement that returns no row to its end.
std::optional<ArchiveError> run(sqlite3* db, const std::stop_token& stop, sqlite3_stmt* stmt) {
    if (step(stmt, stop) != SQLITE_DONE) return error_of(db);
    return std::nullopt;
}

// One write, all or nothing. The write lock is taken at the start, so that what the body
// reads is still true when it writes.
template <typename Body>
std::optional<ArchiveError> in_write_transaction(sqlite3* db, const std::stop_token& stop, Body body) {
    if (exec(db, stop, "BEGIN IMMEDIATE") != SQLITE_OK) return error_of(db);
    std::optional<ArchiveError> failure = body();
    if (!failure && exec(db, stop, "COMMIT") != SQLITE_OK) failure = error_of(db);
    if (failure) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return failure;
}

struct SchemaState {
    int version = 0;
    bool empty = true;  // no table, index or view of any kind
};

// Only reads: a file that turns out not to be ours is never changed.
std::variant<SchemaState, ArchiveError> read_schema_state(sqlite3* db, const std::stop_token& stop) {
    SchemaState state;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &raw, nullptr) != SQLITE_OK) return error_of(db);
    StatementPtr version(raw);
    if (step(raw, stop) != SQLITE_ROW) return error_of(db);
    state.version = sqlite3_column_int(raw, 0);
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &raw, nullptr) != SQLITE_OK)
        return error_of(db);
    StatementPtr count(raw);
    if (step(raw, stop) != SQLITE_ROW) return error_of(db);
    state.empty = sqlite3_column_int64(raw, 0) == 0;
    return state;
}

std::optional<ArchiveError> check_schema(const SchemaState& state) {
    if (state.version > ARCHIVE_SCHEMA_VERSION)
        return ArchiveError{"由更新版本的程序创建（格式版本 " + std::to_string(state.version) + "）"};
    if (state.version == 0 && !state.empty) return ArchiveError{"不是本程序的下载记录"};
    return std::nullopt;
}

// Creates the tables unless another crawl did so first.
std::optional<ArchiveError> create_schema(sqlite3* db, const std::stop_token& stop) {
    return in_write_transaction(db, stop, [&]() -> std::optional<ArchiveError> {
        auto state = read_schema_state(db, stop);
        if (auto* e = std::get_if<ArchiveError>(&state)) return *e;
        const SchemaState& s = std::get<SchemaState>(state);
        if (auto e = check_schema(s)) return e;
        if (s.version == ARCHIVE_SCHEMA_VERSION) return std::nullopt;
        if (sqlite3_exec(db, SCHEMA, nullptr, nullptr, nullptr) != SQLITE_OK) return error_of(db);
        return std::nullopt;
    });
}

std::variant<StatementPtr, ArchiveError> prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return error_of(db);
    }
    return StatementPtr(raw);
}

}  // namespace

void SqliteCloser::operator()(sqlite3* db) const noexcept { sqlite3_close(db); }
void StatementFinalizer::operator()(sqlite3_stmt* stmt) const noexcept { sqlite3_finalize(stmt); }

std::variant<Archive, ArchiveError> Archive::open(const std::filesystem::path& file, std::stop_token stop) {
    // Made first, so that it outlives the connection on every way out.
    auto busy = std::make_unique<BusyWait>(BusyWait{std::move(stop), {}});
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path_to_utf8(file).c_str(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    SqlitePtr db(raw);
    if (rc != SQLITE_OK) return ArchiveError{raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)};
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_handler(raw, on_busy, busy.get());

    // Nothing is written before the file has shown itself to be an archive of ours (or an
    // empty file): the statements only compile against the tables they expect.
    auto state = read_schema_state(raw, busy->stop);
    if (auto* e = std::get_if<ArchiveError>(&state)) return *e;
    if (auto e = check_schema(std::get<SchemaState>(state))) return *e;
    if (std::get<SchemaState>(state).version != ARCHIVE_SCHEMA_VERSION)
        if (auto e = create_schema(raw, busy->stop)) return *e;
    const std::stop_token& held = busy->stop;
    Archive archive(std::move(db), std::move(busy));
    if (auto e = archive.prepare_statements()) return *e;

    // Write-ahead logging lets crawls read while another one writes; NORMAL keeps every
    // commit safe from a killed process (a power loss may lose the last few, never more).
    if (exec(raw, held, "PRAGMA journal_mode=WAL") != SQLITE_OK || exec(raw, held, "PRAGMA synchronous=NORMAL") != SQLITE_OK)
        return error_of(raw);
    return archive;
}

std::optional<ArchiveError> Archive::prepare_statements() {
    const std::pair<StatementPtr*, const char*> statements[] = {
        {&find_,
         "SELECT v.file_name, v.size, v.run_id, r.clean FROM videos AS v LEFT JOIN runs AS r ON r.id = v.run_id "
         "WHERE v.video_id = ?1"},
        {&record_,
         "INSERT INTO videos (video_id, file_name, size, caption, feed_item, saved_at, run_id) "
         "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT (video_id) DO UPDATE SET "
         "file_name = excluded.file_name, size = excluded.size, caption = excluded.caption, "
         "feed_item = excluded.feed_item, saved_at = excluded.saved_at, run_id = excluded.run_id"},
        {&confirm_, "UPDATE videos SET run_id = ?2 WHERE video_id = ?1"},
        // Lengths and substrings count characters on both sides, whatever the names hold.
        {&ids_named_,
         "SELECT video_id FROM videos WHERE file_name = ?1 OR (?2 <> '' AND ?3 <> '' AND "
         "length(file_name) > length(?2) + length(?3) AND substr(file_name, 1, length(?2)) = ?2 AND "
         "substr(file_name, -length(?3)) = ?3)"},
        {&last_run_, "SELECT clean FROM runs ORDER BY id DESC LIMIT 1"},
        {&insert_run_, "INSERT INTO runs (started_at) VALUES (?1)"},
        {&end_run_, "UPDATE runs SET ended_at = ?2, clean = ?3 WHERE id = ?1"},
    };
    for (const auto& [target, sql] : statements) {
        auto prepared = prepare(db_.get(), sql);
        if (auto* e = std::get_if<ArchiveError>(&prepared)) return *e;
        *target = std::get<StatementPtr>(std::move(prepared));
    }
    return std::nullopt;
}

std::variant<RunStart, ArchiveError> Archive::begin_run() {
    sqlite3* db = db_.get();
    RunStart start;
    auto failure = in_write_transaction(db, busy_->stop, [&]() -> std::optional<ArchiveError> {
        {
            StatementUse use{last_run_.get()};
            const int rc = step(last_run_.get(), busy_->stop);
            if (rc == SQLITE_ROW) {
                const bool clean = sqlite3_column_type(last_run_.get(), 0) != SQLITE_NULL &&
                                   sqlite3_column_int64(last_run_.get(), 0) == 1;
                start.previous = clean ? PreviousRun::Clean : PreviousRun::NotClean;
            } else if (rc != SQLITE_DONE) {
                return error_of(db);
            }
        }
        StatementUse use{insert_run_.get()};
        bind(insert_run_.get(), 1, local_time_text());
        if (auto e = run(db, busy_->stop, insert_run_.get())) return e;
        start.run_id = sqlite3_last_insert_rowid(db);
        return std::nullopt;
    });
    if (failure) return *failure;
    return start;
}

std::optional<ArchiveError> Archive::end_run(std::int64_t run_id, bool clean) {
    return in_write_transaction(db_.get(), busy_->stop, [&] {
        StatementUse use{end_run_.get()};
        bind(end_run_.get(), 1, run_id);
        bind(end_run_.get(), 2, local_time_text());
        bind(end_run_.get(), 3, std::int64_t{clean ? 1 : 0});
        return run(db_.get(), busy_->stop, end_run_.get());
    });
}

std::variant<std::optional<VideoRecord>, ArchiveError> Archive::find(const std::string& video_id) {
    sqlite3_stmt* stmt = find_.get();
    StatementUse use{stmt};
    bind(stmt, 1, video_id);
    const int rc = step(stmt, busy_->stop);
    if (rc == SQLITE_DONE) return std::optional<VideoRecord>{};
    if (rc != SQLITE_ROW) return error_of(db_.get());
    VideoRecord record;
    if (const auto* name = sqlite3_column_text(stmt, 0))
        record.file_name.assign(reinterpret_cast<const char*>(name), sqlite3_column_bytes(stmt, 0));
    record.size = static_cast<std::uint64_t>(sqlite3_column_int64(stmt, 1));
    record.run_id = sqlite3_column_int64(stmt, 2);
    record.by_clean_run = sqlite3_column_type(stmt, 3) != SQLITE_NULL && sqlite3_column_int64(stmt, 3) == 1;
    return std::optional<VideoRecord>{std::move(record)};
}

std::optional<ArchiveError> Archive::record(const SavedVideo& video, std::int64_t run_id) {
    return in_write_transaction(db_.get(), busy_->stop, [&] {
        sqlite3_stmt* stmt = record_.get();
        StatementUse use{stmt};
        bind(stmt, 1, video.video_id);
        bind(stmt, 2, video.file_name);
        bind(stmt, 3, static_cast<std::int64_t>(video.size));
        bind(stmt, 4, video.caption);
        bind(stmt, 5, video.feed_item);
        bind(stmt, 6, local_time_text());
        bind(stmt, 7, run_id);
        return run(db_.get(), busy_->stop, stmt);
    });
}

std::optional<ArchiveError> Archive::confirm(const std::string& video_id, std::int64_t run_id) {
    return in_write_transaction(db_.get(), busy_->stop, [&] {
        StatementUse use{confirm_.get()};
        bind(confirm_.get(), 1, video_id);
        bind(confirm_.get(), 2, run_id);
        return run(db_.get(), busy_->stop, confirm_.get());
    });
}

std::string archive_library_version() {
    return std::string("SQLite ") + sqlite3_libversion();
}

std::variant<std::vector<std::string>, ArchiveError> Archive::ids_named(const std::string& file_name,
                                                                       const std::string& prefix,
                                                                       const std::string& suffix) {
    sqlite3_stmt* stmt = ids_named_.get();
    StatementUse use{stmt};
    bind(stmt, 1, file_name);
    bind(stmt, 2, prefix);
    bind(stmt, 3, suffix);
    std::vector<std::string> ids;
    for (int rc; (rc = step(stmt, busy_->stop)) != SQLITE_DONE;) {
        if (rc != SQLITE_ROW) return error_of(db_.get());
        if (const auto* id = sqlite3_column_text(stmt, 0))
            ids.emplace_back(reinterpret_cast<const char*>(id), sqlite3_column_bytes(stmt, 0));
    }
    return ids;
}
