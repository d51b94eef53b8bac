#include "cookies/sqlite_snapshot.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <system_error>

#include "util/files.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t DB_HEADER = 100;
constexpr std::size_t WAL_HEADER = 32;
constexpr std::size_t FRAME_HEADER = 24;
constexpr std::uint32_t WAL_MAGIC = 0x377f0682;  // the low bit chooses big-endian checksums
constexpr std::uint32_t WAL_VERSION = 3007000;

// What tells whether a file changed while it was read.
struct Stamp {
    bool exists = false;
    std::uintmax_t size = 0;
    fs::file_time_type time{};
    bool operator==(const Stamp&) const = default;
};

Stamp stamp_of(const fs::path& file) {
    std::error_code ec;
    Stamp stamp;
    stamp.exists = fs::exists(file, ec);
    if (!stamp.exists) return stamp;
    stamp.size = fs::file_size(file, ec);
    stamp.time = fs::last_write_time(file, ec);
    return stamp;
}

std::uint32_t big_endian(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

std::uint32_t little_endian(const unsigned char* p) {
    return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}

// SQLite's WAL checksum: a running pair over 32-bit words, taken two at a time.
struct Checksum {
    bool big;
    std::uint32_t s0 = 0, s1 = 0;
    void add(const unsigned char* p, std::size_t n) {
        for (std::size_t k = 0; k + 8 <= n; k += 8) {
            s0 += (big ? big_endian(p + k) : little_endian(p + k)) + s1;
            s1 += (big ? big_endian(p + k + 4) : little_endian(p + k + 4)) + s0;
        }
    }
    bool matches(const unsigned char* stored) const { return big_endian(stored) == s0 && big_endian(stored + 4) == s1; }
};

bool valid_page_size(std::uint32_t size) { return size >= 512 && size <= 65536 && (size & (size - 1)) == 0; }

// The page size the database's header gives (1 stands for 65536); nullopt without a header.
std::optional<std::uint32_t> db_page_size(std::string_view db) {
    if (db.size() < DB_HEADER) return std::nullopt;
    const auto* p = reinterpret_cast<const unsigned char*>(db.data());
    const std::uint32_t size = (std::uint32_t{p[16]} << 8) | p[17];
    return size == 1 ? 65536 : size;
}

// Bytes 18 and 19 say which journal the file uses; 1 is the rollback journal, which an image
// in memory can open without a WAL beside it.
std::string as_rollback_database(std::string db) {
    if (db.size() >= DB_HEADER && db[18] == 2 && db[19] == 2) db[18] = db[19] = 1;
    return db;
}

}  // namespace

SnapshotFiles read_snapshot_files(const fs::path& db_file, const std::function<void()>& between_reads) {
    fs::path wal_file = db_file;
    wal_file += "-wal";
    SnapshotFiles out;
    const Stamp db_before = stamp_of(db_file), wal_before = stamp_of(wal_file);
    auto read = [&](const fs::path& file, std::string& into) {
        FileBytes bytes = read_whole_file(file);
        if (bytes.bytes) {
            into = std::move(*bytes.bytes);
            return true;
        }
        out.error = "无法读取 Cookie 数据库 " + path_to_utf8(file) + "（" + errno_text(bytes.error) + "）";
        return false;
    };
    if (!read(db_file, out.db)) return out;
    if (between_reads) between_reads();
    if (stamp_of(wal_file).exists && !read(wal_file, out.wal)) return out;
    const bool same = stamp_of(db_file) == db_before && stamp_of(wal_file) == wal_before;
    out.state = same ? SnapshotFiles::State::Read : SnapshotFiles::State::Changed;
    return out;
}

std::string replay_wal(std::string db, std::string_view wal) {
    if (wal.size() < WAL_HEADER) return as_rollback_database(std::move(db));
    const auto* w = reinterpret_cast<const unsigned char*>(wal.data());
    const std::uint32_t magic = big_endian(w);
    const std::uint32_t page_size = big_endian(w + 8);
    if ((magic & ~1u) != WAL_MAGIC || big_endian(w + 4) != WAL_VERSION || !valid_page_size(page_size))
        return as_rollback_database(std::move(db));
    if (const auto own = db_page_size(db); !db.empty() && own != page_size) return as_rollback_database(std::move(db));
    Checksum sum{(magic & 1) != 0};
    sum.add(w, 24);
    if (!sum.matches(w + 24)) return as_rollback_database(std::move(db));

    // Page number -> where its newest committed copy starts in the WAL.
    std::map<std::uint32_t, std::size_t> committed, pending;
    std::uint64_t pages_after_commit = 0;
    for (std::size_t at = WAL_HEADER; at + FRAME_HEADER + page_size <= wal.size(); at += FRAME_HEADER + page_size) {
        const unsigned char* frame = w + at;
        const std::uint32_t page = big_endian(frame);
        if (page == 0 || std::memcmp(frame + 8, w + 16, 8) != 0) break;  // salts of an older WAL generation
        sum.add(frame, 8);
        sum.add(frame + FRAME_HEADER, page_size);
        if (!sum.matches(frame + 16)) break;
        pending[page] = at + FRAME_HEADER;
        if (const std::uint32_t db_pages = big_endian(frame + 4); db_pages != 0) {
            for (const auto& [number, offset] : pending) committed[number] = offset;
            pending.clear();
            pages_after_commit = db_pages;
        }
    }
    if (pages_after_commit == 0) return as_rollback_database(std::move(db));
    // The database can only have grown by pages that the WAL holds.
    if (pages_after_commit * page_size > db.size() + committed.size() * std::uint64_t{page_size})
        return as_rollback_database(std::move(db));
    db.resize(static_cast<std::size_t>(pages_after_commit * page_size), '\0');
    for (const auto& [number, offset] : committed)
        if (number <= pages_after_commit)
            std::memcpy(db.data() + std::size_t{number - 1} * page_size, wal.data() + offset, page_size);
    return as_rollback_database(std::move(db));
}

SqlitePtr open_image(std::string_view image) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr);
    SqlitePtr db(raw);
    if (rc != SQLITE_OK) return nullptr;
    // Sorting and other temporary tables stay in memory too.
    sqlite3_exec(db.get(), "PRAGMA temp_store=MEMORY", nullptr, nullptr, nullptr);
    auto* buffer = static_cast<unsigned char*>(sqlite3_malloc64(image.empty() ? 1 : image.size()));
    if (!buffer) return nullptr;
    if (!image.empty()) std::memcpy(buffer, image.data(), image.size());
    // SQLite owns the buffer from here on, whether the call succeeds or not.
    if (sqlite3_deserialize(db.get(), "main", buffer, static_cast<sqlite3_int64>(image.size()),
                            static_cast<sqlite3_int64>(image.empty() ? 1 : image.size()),
                            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) != SQLITE_OK)
        return nullptr;
    return db;
}
