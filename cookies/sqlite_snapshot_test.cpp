#include "cookies/sqlite_snapshot.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "util/files.h"

namespace fs = std::filesystem;

namespace {

int count_rows(const std::string& image) {
    const SqlitePtr db = open_image(image);
    if (!db) return -1;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db.get(), "SELECT count(*) FROM t", -1, &raw, nullptr) != SQLITE_OK) return -2;
    const int rc = sqlite3_step(raw);
    const int n = rc == SQLITE_ROW ? sqlite3_column_int(raw, 0) : -3;
    sqlite3_finalize(raw);
    return n;
}

// A WAL-mode database with one row in the file and then `commits` transactions of 20 rows
// each only in the WAL, held open the whole time (as a running browser holds its own).
class WalReplay : public testing::Test {
protected:
    void SetUp() override {
        file_ = tmp_.path() / "db.sqlite";
        ASSERT_EQ(sqlite3_open(path_to_utf8(file_).c_str(), &db_), SQLITE_OK);
        exec("PRAGMA journal_mode=WAL");
        exec("CREATE TABLE t (v TEXT)");
        exec("INSERT INTO t VALUES ('in the file')");
        exec("PRAGMA wal_checkpoint(TRUNCATE)");
        exec("PRAGMA wal_autocheckpoint=0");
    }
    void TearDown() override { sqlite3_close(db_); }
    void exec(const std::string& sql) { ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql; }
    void commit_rows() {
        exec("BEGIN");
        for (int k = 0; k < 20; ++k) exec("INSERT INTO t VALUES ('" + std::string(400, 'x') + "')");
        exec("COMMIT");
    }
    SnapshotFiles files() const {
        const SnapshotFiles got = read_snapshot_files(file_);
        EXPECT_EQ(got.state, SnapshotFiles::State::Read) << got.error;
        return got;
    }
    TempDir tmp_;
    fs::path file_;
    sqlite3* db_ = nullptr;
};

TEST_F(WalReplay, TheCommittedFramesAreReplayedAndTheFileAloneLacksThem) {
    commit_rows();
    commit_rows();
    const SnapshotFiles got = files();
    ASSERT_FALSE(got.wal.empty());
    EXPECT_EQ(count_rows(replay_wal(got.db, got.wal)), 41);
    EXPECT_EQ(count_rows(replay_wal(got.db, "")), 1);
}

TEST_F(WalReplay, AWalCutShortKeepsOnlyTheTransactionsItHoldsWhole) {
    commit_rows();
    const std::size_t first_commit_end = files().wal.size();
    commit_rows();
    const SnapshotFiles got = files();
    // Cut inside the second transaction, as a copy taken while it was being written would be.
    EXPECT_EQ(count_rows(replay_wal(got.db, std::string_view(got.wal).substr(0, got.wal.size() - 100))), 21);
    EXPECT_EQ(count_rows(replay_wal(got.db, std::string_view(got.wal).substr(0, first_commit_end))), 21);
    EXPECT_EQ(count_rows(replay_wal(got.db, std::string_view(got.wal).substr(0, first_commit_end - 1))), 1);
}

TEST_F(WalReplay, AFrameWhoseChecksumFailsEndsTheReplay) {
    commit_rows();
    const std::size_t first_commit_end = files().wal.size();
    commit_rows();
    std::string wal = files().wal;
    wal[first_commit_end + 24 + 100] ^= 0x55;  // inside the first page of the second transaction
    EXPECT_EQ(count_rows(replay_wal(files().db, wal)), 21);
    std::string bad_header = wal;
    bad_header[12] ^= 1;  // the header's own checksum no longer holds: no frame counts
    EXPECT_EQ(count_rows(replay_wal(files().db, bad_header)), 1);
}

TEST_F(WalReplay, AnOlderGenerationBehindTheHeaderIsNotReplayed) {
    commit_rows();
    commit_rows();
    // A checkpoint, then a short write: the WAL starts again with new salts, and the frames of
    // the older generation further on in the file no longer count.
    exec("PRAGMA wal_checkpoint(PASSIVE)");
    exec("INSERT INTO t VALUES ('after')");
    const SnapshotFiles got = files();
    EXPECT_EQ(count_rows(replay_wal(got.db, got.wal)), 42);
}

TEST(SnapshotFiles, AMissingWalIsEmptyAndAMissingDatabaseIsAFailure) {
    TempDir tmp;
    tmp.write("plain.sqlite", "bytes");
    const SnapshotFiles plain = read_snapshot_files(tmp.path() / "plain.sqlite");
    EXPECT_EQ(plain.state, SnapshotFiles::State::Read);
    EXPECT_EQ(plain.db, "bytes");
    EXPECT_TRUE(plain.wal.empty());
    const SnapshotFiles missing = read_snapshot_files(tmp.path() / "missing.sqlite");
    EXPECT_EQ(missing.state, SnapshotFiles::State::Failed);
    EXPECT_NE(missing.error.find("missing.sqlite"), std::string::npos) << missing.error;
}

}  // namespace
