/*
 * Exercises Archive on real SQLite files in a temporary folder, through its public calls and, from
 * outside, through plain SQLite connections that read rows, hold locks or plant foreign databases.
 * The usual path is open, begin_run, then record, confirm or find, and end_run, whose clean flag
 * decides whether the run's records are trusted. The later tests put several connections on one
 * file: threads writing at once, a writer blocked by a held lock, and a forked child killed while
 * it records.
 */
#include "sync/archive.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "tests/support/temp_dir.h"
#include "util/files.h"

namespace {

// Unwraps a result or ends the calling test: ASSERT macros need a void function, so the failure is
// added by hand and an exception stops the test. Call it on the test's own thread, since an
// exception that leaves a std::thread's function terminates the program.
template <typename T>
T must(std::variant<T, ArchiveError> result) {
    if (auto* e = std::get_if<ArchiveError>(&result)) {
        ADD_FAILURE() << e->text;
        throw std::runtime_error(e->text);
    }
    return std::get<T>(std::move(result));
}

// The ASSERT returns from this helper only, so the calling test goes on after a failure.
void ok(const std::optional<ArchiveError>& failure) { ASSERT_FALSE(failure) << failure->text; }

// Everything but the size follows from the id, so a test can predict the whole row.
SavedVideo video(const std::string& id, std::uint64_t size = 1000) {
    return SavedVideo{id, "caption_" + id + ".mp4", size, "caption " + id, R"({"photo": {"id": ")" + id + R"("}})"};
}

// Runs SQL against the file with a connection of its own, as another program would.
std::string query_text(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path_to_utf8(file).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::string out;
    sqlite3_exec(
        db, sql.c_str(),
        [](void* text, int columns, char** values, char**) {
            // Values are joined with | and each row ends in a newline, so a row of 2 and NULL
            // reads 2|NULL plus a newline; expected strings must include that newline.
            for (int i = 0; i < columns; ++i)
                *static_cast<std::string*>(text) += std::string(values[i] ? values[i] : "NULL") + (i + 1 < columns ? "|" : "\n");
            return 0;
        },
        &out, nullptr);
    sqlite3_close(db);
    return out;
}

class ArchiveTest : public testing::Test {
protected:
    TempDir dir;
    std::filesystem::path file = dir.path() / ARCHIVE_FILE_NAME;
};

TEST_F(ArchiveTest, RecordsReplacesAndFindsAgainAfterReopening) {
    {
        // The inner scope closes this connection, so the later lookups must be served from the
        // file and not from memory.
        Archive archive = must(Archive::open(file));
        const RunStart run = must(archive.begin_run());
        EXPECT_FALSE(must(archive.find("1")));
        ok(archive.record(video("1"), run.run_id));
        ok(archive.record(video("2", 5), run.run_id));
        SavedVideo renamed = video("1", 2000);
        renamed.file_name = "新标题_1.mp4";
        ok(archive.record(renamed, run.run_id));
    }
    Archive archive = must(Archive::open(file));
    const auto found = must(archive.find("1"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->file_name, "新标题_1.mp4");
    EXPECT_EQ(found->size, 2000u);
    EXPECT_FALSE(must(archive.find("3")));
    EXPECT_EQ(query_text(file, "SELECT video_id, file_name, size, caption, feed_item FROM videos ORDER BY video_id"),
              "1|新标题_1.mp4|2000|caption 1|{\"photo\": {\"id\": \"1\"}}\n"
              "2|caption_2.mp4|5|caption 2|{\"photo\": {\"id\": \"2\"}}\n");
    EXPECT_EQ(query_text(file, "PRAGMA user_version"), "1\n");
    // WAL mode is stored in the database file, so a separate connection sees it.
    EXPECT_EQ(query_text(file, "PRAGMA journal_mode"), "wal\n");
}

TEST_F(ArchiveTest, TellsHowThePreviousRunEnded) {
    struct Case {
        const char* name;
        std::vector<std::optional<bool>> earlier;  // each earlier run: ended clean, not clean, or never
        PreviousRun expected;
    };
    const Case cases[] = {
        {"first run", {}, PreviousRun::None},
        {"clean", {true}, PreviousRun::Clean},
        {"not clean", {false}, PreviousRun::NotClean},
        {"killed", {std::nullopt}, PreviousRun::NotClean},
        {"clean after a killed one", {std::nullopt, true}, PreviousRun::Clean},
        {"killed after a clean one", {true, std::nullopt}, PreviousRun::NotClean},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(file);
        Archive archive = must(Archive::open(file));
        for (const auto& ended : c.earlier) {
            const RunStart run = must(archive.begin_run());
            if (ended) ok(archive.end_run(run.run_id, *ended));
        }
        // Only the direct predecessor counts: {nullopt, true} gives Clean although a killed run
        // lies further back.
        EXPECT_EQ(must(archive.begin_run()).previous, c.expected);
    }
}

TEST_F(ArchiveTest, ARecordIsTrustedOnceItsRunEndsClean) {
    Archive archive = must(Archive::open(file));
    const RunStart first = must(archive.begin_run());
    ok(archive.record(video("1"), first.run_id));
    EXPECT_FALSE(must(archive.find("1"))->by_clean_run);
    ok(archive.end_run(first.run_id, false));
    EXPECT_FALSE(must(archive.find("1"))->by_clean_run);

    const RunStart second = must(archive.begin_run());
    EXPECT_GT(second.run_id, first.run_id);
    // confirm moves the record from the first run, which did not end clean, to the second; without
    // it the clean end below would not make the record trusted.
    ok(archive.confirm("1", second.run_id));
    EXPECT_EQ(must(archive.find("1"))->run_id, second.run_id);
    ok(archive.end_run(second.run_id, true));
    EXPECT_TRUE(must(archive.find("1"))->by_clean_run);
}

TEST_F(ArchiveTest, LeavesWhatItCannotUseAsItIs) {
    struct Case {
        const char* name;
        std::string sql;    // run by another program first, or empty
        std::string bytes;  // else the file's bytes
        std::string reason;
    };
    // In the last case the version equals ARCHIVE_SCHEMA_VERSION, so the version check cannot
    // refuse the file and the error must come from the absent tables.
    const Case cases[] = {
        {"not a database", "", "this is not an archive\n" + std::string(5000, 'x'), "not a database"},
        {"damaged header", "", "SQLite format 3" + std::string(1, '\0') + std::string(4000, '\xff'), ""},
        {"newer version", "CREATE TABLE videos (x); PRAGMA user_version = 7;", "", "更新版本"},
        {"another program's database", "CREATE TABLE notes (x);", "", "不是本程序"},
        {"tables missing", "PRAGMA user_version = 1; CREATE TABLE other (x);", "", "no such table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(file);
        if (c.sql.empty()) dir.write(ARCHIVE_FILE_NAME, c.bytes);
        else query_text(file, c.sql);
        // The bytes are compared before and after, so a refusal that still rewrote a header or
        // created a table would be caught.
        const std::string before = dir.read(file);
        auto opened = Archive::open(file);
        ASSERT_TRUE(std::holds_alternative<ArchiveError>(opened));
        EXPECT_NE(std::get<ArchiveError>(opened).text.find(c.reason), std::string::npos)
            << std::get<ArchiveError>(opened).text;
        EXPECT_EQ(dir.read(file), before);
    }
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    EXPECT_TRUE(std::holds_alternative<ArchiveError>(Archive::open(file)));
}

// Which ids a file name belongs to: by the whole name, or for an untitled video (whose name
// carries the time of its first run) by its beginning and its end.
TEST_F(ArchiveTest, TellsWhoseFileANameIs) {
    Archive archive = must(Archive::open(file));
    const std::int64_t run_id = must(archive.begin_run()).run_id;
    // With the prefix 无标题_ and the suffix _x1.mp4, id 7 matches because 1700000000 stands between
    // them. Id 8 does not: its name is exactly prefix plus suffix, and only a longer name counts.
    // Id 9 has the right end but another beginning.
    const std::pair<const char*, const char*> saved[] = {
        {"x:1", "同名_x1.mp4"}, {"7", "无标题_1700000000_x1.mp4"}, {"8", "无标题__x1.mp4"}, {"9", "别的_x1.mp4"}};
    for (const auto& [id, name] : saved) {
        SavedVideo v = video(id);
        v.file_name = name;
        ok(archive.record(v, run_id));
    }
    using Ids = std::vector<std::string>;
    EXPECT_EQ(must(archive.ids_named("同名_x1.mp4")), Ids{"x:1"});
    EXPECT_EQ(must(archive.ids_named("同名_x2.mp4")), Ids{});
    EXPECT_EQ(must(archive.ids_named("无标题_1800000000_x1.mp4", "无标题_", "_x1.mp4")), Ids{"7"});
    EXPECT_EQ(must(archive.ids_named("无标题_1800000000_x2.mp4", "无标题_", "_x2.mp4")), Ids{});
    // Without a prefix and a suffix, only the whole name counts.
    EXPECT_EQ(must(archive.ids_named("无标题_1800000000_x1.mp4")), Ids{});
}

TEST_F(ArchiveTest, AnEmptyFileBecomesAnArchive) {
    // SQLite takes a file of zero bytes for an empty database, so it must not be refused like a
    // foreign one.
    dir.write(ARCHIVE_FILE_NAME, "");
    Archive archive = must(Archive::open(file));
    ok(archive.record(video("1"), must(archive.begin_run()).run_id));
    EXPECT_TRUE(must(archive.find("1")));
}

// Crawls of one folder at once, each with its own connection: every record arrives, and none
// of them sees the database busy as a failure.
TEST_F(ArchiveTest, ConcurrentWritersLoseNothing) {
    constexpr int WRITERS = 4;
    constexpr int VIDEOS = 150;
    std::atomic<int> failures{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < WRITERS; ++w) {
        // The file does not exist yet, so the threads also race to create the archive. Errors are
        // counted and checked after the joins, as must would throw inside the thread.
        writers.emplace_back([&, w] {
            auto opened = Archive::open(file);
            if (std::holds_alternative<ArchiveError>(opened)) {
                ++failures;
                return;
            }
            Archive& archive = std::get<Archive>(opened);
            auto run = archive.begin_run();
            if (std::holds_alternative<ArchiveError>(run)) {
                ++failures;
                return;
            }
            const std::int64_t run_id = std::get<RunStart>(run).run_id;
            for (int i = 0; i < VIDEOS; ++i) {
                // every writer also rewrites the videos they share
                if (archive.record(video(std::to_string(w) + "-" + std::to_string(i)), run_id)) ++failures;
                // The writers share these ids and each write replaces the row, so which size from
                // 10 to 13 remains depends on timing and is not checked.
                if (archive.record(video("shared-" + std::to_string(i), 10 + w), run_id)) ++failures;
                auto found = archive.find("shared-" + std::to_string(i));
                if (std::holds_alternative<ArchiveError>(found) || !std::get<std::optional<VideoRecord>>(found))
                    ++failures;
            }
            if (archive.end_run(run_id, true)) ++failures;
        });
    }
    for (auto& t : writers) t.join();
    EXPECT_EQ(failures.load(), 0);
    // 4 * 150 videos of their own plus 150 shared ones, each stored once, make 750 rows.
    EXPECT_EQ(query_text(file, "SELECT count(*) FROM videos"), std::to_string(WRITERS * VIDEOS + VIDEOS) + "\n");
    EXPECT_EQ(query_text(file, "SELECT count(*) FROM runs WHERE clean = 1"), std::to_string(WRITERS) + "\n");
    EXPECT_EQ(query_text(file, "PRAGMA integrity_check"), "ok\n");
}

// Another program in the middle of a write (suspended, say) keeps the archive busy for as long
// as it likes; a stop request ends the wait within moments, not after the whole patience.
TEST_F(ArchiveTest, AStopEndsTheWaitForABusyArchive) {
    std::stop_source stop;
    Archive archive = must(Archive::open(file, stop.get_token()));
    const std::int64_t run_id = must(archive.begin_run()).run_id;
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_to_utf8(file).c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, though nothing is written.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    std::jthread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stop.request_stop();
    });
    const auto started = std::chrono::steady_clock::now();
    const auto failure = archive.record(video("1"), run_id);
    const auto waited = std::chrono::steady_clock::now() - started;
    stopper.join();
    ASSERT_TRUE(failure);
    // The bound lies well above the 300 ms before the stop and well below the minute or so that a
    // call without a stop may wait.
    EXPECT_LT(waited, std::chrono::seconds(5));
    // The other writer's transaction is untouched, and nothing of ours went in.
    EXPECT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    EXPECT_EQ(query_text(file, "SELECT count(*) FROM videos"), "0\n");

    // Without a stop, a writer that finishes in time is waited for.
    Archive patient = must(Archive::open(file));
    ASSERT_EQ(sqlite3_open(path_to_utf8(file).c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::jthread finisher([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    // Blocks until the COMMIT on the other thread frees the lock, then must succeed. The run_id
    // came from the first Archive but is valid here, as both use the same file.
    ok(patient.record(video("2"), run_id));
    finisher.join();
    sqlite3_close(other);
    EXPECT_TRUE(must(patient.find("2")));
}

#ifndef _WIN32
// A process killed while it writes leaves an archive that opens, checks out whole, and holds
// every record that was committed before the kill.
TEST_F(ArchiveTest, SurvivesAKillAtAnyMoment) {
    long long committed_before = 0;
    for (int round = 0; round < 6; ++round) {
        // The child sends one byte through this pipe once its run has begun, so the kill cannot
        // come before there is a run to find not clean.
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        // No SQLite connection is open in the parent here, since the Archive of the round before
        // was closed with its loop body. Keep it so: a connection must not be carried across a
        // fork.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            auto opened = Archive::open(file);
            // _exit keeps the child from running the parent's remaining tests and exit handlers;
            // the parent sees the code 1 as an end without a signal.
            if (std::holds_alternative<ArchiveError>(opened)) _exit(1);
            Archive& archive = std::get<Archive>(opened);
            auto run = archive.begin_run();
            if (std::holds_alternative<ArchiveError>(run)) _exit(1);
            const char one = 1;
            if (write(ready[1], &one, 1) != 1) _exit(1);
            for (long long i = 0;; ++i)
                if (archive.record(video(std::to_string(round) + "-" + std::to_string(i), 100 + i), std::get<RunStart>(run).run_id))
                    _exit(1);
        }
        // With the parent's copy of the write end closed, a child that dies early makes the read
        // return 0 instead of blocking for ever.
        close(ready[1]);
        char one = 0;
        ASSERT_EQ(read(ready[0], &one, 1), 1);
        close(ready[0]);
        // The delay grows from 15 ms in round 0 to 60 ms in round 5, so the kills land at
        // different points of the writing.
        usleep(static_cast<useconds_t>(15000 + round * 9000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended on its own with " << status;

        Archive archive = must(Archive::open(file));
        EXPECT_EQ(must(archive.begin_run()).previous, PreviousRun::NotClean);
        EXPECT_EQ(query_text(file, "PRAGMA integrity_check"), "ok\n");
        const long long committed = std::stoll(query_text(file, "SELECT count(*) FROM videos"));
        // The rounds share one file and put the round number in each id, so new rows add up. A
        // strictly larger count shows that this child committed something before its kill.
        EXPECT_GT(committed, committed_before);
        committed_before = committed;
    }
}
#endif

}  // namespace
