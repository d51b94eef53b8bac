#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// Reading a SQLite database that another program holds open in WAL mode (a running Firefox's
// cookies.sqlite), into memory only: nothing of it is ever written to disk, so nothing of it
// can outlive the program however the program ends.

// Both files of the database as read at one moment.
struct SnapshotFiles {
    enum class State {
        Read,     // `db` and `wal` belong together
        Changed,  // a file changed while it was read: the two may not belong together
        Failed,   // a file could not be read: `error` says why
    } state = State::Failed;
    std::string db;
    std::string wal;  // empty when there is no -wal file
    std::string error;
};

// Reads `db_file` and its "-wal" beside it. The database is read first and the WAL second; a
// checkpoint in between would leave the WAL's newest frames to be replayed onto pages that
// lack what the checkpoint moved, so both files' sizes and modification times are compared
// before and after, and any change makes the pair Changed. `between_reads` runs after the
// database is read and before the WAL is (a place for tests to change the files).
[[nodiscard]] SnapshotFiles read_snapshot_files(const std::filesystem::path& db_file,
                                                const std::function<void()>& between_reads = {});

// The database's pages with the WAL's committed frames replayed onto them, as SQLite's own
// recovery would: frames are taken while their salts and running checksums hold, and only up
// to the last commit frame. A WAL that is missing, damaged or of another page size leaves the
// database as it is. The image is marked as a rollback-journal database, so that it opens
// without a WAL.
[[nodiscard]] std::string replay_wal(std::string db, std::string_view wal);

struct SqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using SqlitePtr = std::unique_ptr<sqlite3, SqliteCloser>;

// A read-only connection to a database image held in memory; null when SQLite cannot make
// one. Temporary storage stays in memory as well.
[[nodiscard]] SqlitePtr open_image(std::string_view image);
