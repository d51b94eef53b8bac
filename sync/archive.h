#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The archive of a save folder: one SQLite database inside it that remembers which videos
// are saved whole and how each sync run of the folder ended. It never names a file that is
// not complete: a video is recorded only after its file was found whole.
//
// Every write is one transaction, so a process killed at any moment leaves a readable
// archive. Several crawls (threads or processes) may use one archive at once, each through
// its own Archive: a writer that finds the database busy waits for it.
//
// Which records an early stop may trust: a record names the run that wrote it or last found
// its file whole. Only records of runs that ended cleanly count, since only a clean run
// vouches for everything below the records it made (a killed run may have recorded a page of
// new videos and died before the next one).

// The archive's file inside the save folder; never a name that ends in .mp4.
inline constexpr const char* ARCHIVE_FILE_NAME = ".kuaishou-dl.sqlite3";

// The schema this program writes, kept in PRAGMA user_version. A newer one is refused.
inline constexpr int ARCHIVE_SCHEMA_VERSION = 1;

// The SQLite the program runs with, e.g. "SQLite 3.40.1", as a bug report needs it.
[[nodiscard]] std::string archive_library_version();

struct ArchiveError {
    std::string text;
};

// A saved video, as it is recorded.
struct SavedVideo {
    std::string video_id;
    std::string file_name;  // one name inside the save folder
    std::uint64_t size = 0;
    std::string caption;
    std::string feed_item;  // the element of `feeds`, as JSON
};

// What a lookup finds about a recorded video.
struct VideoRecord {
    std::string file_name;
    std::uint64_t size = 0;
    std::int64_t run_id = 0;    // the run that recorded it or last found it whole
    bool by_clean_run = false;  // that run has ended cleanly
};

// How the run that began last before this one ended.
enum class PreviousRun {
    None,      // this is the folder's first sync run
    Clean,     // it reached the end of the feed or an early stop, and nothing failed
    NotClean,  // it failed, stopped short, is still running, or was killed
};

struct RunStart {
    std::int64_t run_id = 0;
    PreviousRun previous = PreviousRun::None;
};

struct SqliteCloser {
    void operator()(sqlite3* db) const noexcept;
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* stmt) const noexcept;
};
using SqlitePtr = std::unique_ptr<sqlite3, SqliteCloser>;
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// A connection's wait for a lock that another one holds: the stop signal that ends it, and
// when the current wait began.
struct BusyWait {
    std::stop_token stop;
    std::chrono::steady_clock::time_point since{};
};

class Archive {
public:
    // Opens the archive at `file`, creating it when it does not exist. An archive that cannot
    // be opened or read (not a database, damaged, written by a newer version, in a folder
    // that cannot be written) is an error, and the file is left as it is. While another
    // connection holds the archive, every call waits for it (about a minute at most) unless
    // `stop` is requested: then the call fails at once.
    [[nodiscard]] static std::variant<Archive, ArchiveError> open(const std::filesystem::path& file,
                                                                  std::stop_token stop = {});

    // Records a new run as begun (it counts as not clean until end_run says otherwise) and
    // tells how the run that began before it ended.
    [[nodiscard]] std::variant<RunStart, ArchiveError> begin_run();
    [[nodiscard]] std::optional<ArchiveError> end_run(std::int64_t run_id, bool clean);

    [[nodiscard]] std::variant<std::optional<VideoRecord>, ArchiveError> find(const std::string& video_id);
    // Records a video whose file is complete, replacing an earlier record of the same id.
    [[nodiscard]] std::optional<ArchiveError> record(const SavedVideo& video, std::int64_t run_id);
    // Notes that `run_id` found the recorded file of `video_id` whole.
    [[nodiscard]] std::optional<ArchiveError> confirm(const std::string& video_id, std::int64_t run_id);
    // The ids whose recorded file is named `file_name`, or, when `prefix` and `suffix` are
    // given, has any longer name that begins with `prefix` and ends with `suffix`.
    [[nodiscard]] std::variant<std::vector<std::string>, ArchiveError> ids_named(const std::string& file_name,
                                                                                const std::string& prefix = "",
                                                                                const std::string& suffix = "");

private:
    Archive(SqlitePtr db, std::unique_ptr<BusyWait> busy) : busy_(std::move(busy)), db_(std::move(db)) {}
    std::optional<ArchiveError> prepare_statements();

    // Outlives the connection whose busy handler it serves.
    std::unique_ptr<BusyWait> busy_;
    // Declared before the statements so that it is closed after they are finalized.
    SqlitePtr db_;
    StatementPtr find_;
    StatementPtr record_;
    StatementPtr confirm_;
    StatementPtr ids_named_;
    StatementPtr last_run_;
    StatementPtr insert_run_;
    StatementPtr end_run_;
};
