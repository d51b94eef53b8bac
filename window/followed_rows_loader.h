#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "follow/followed.h"
#include "window/post_to_window.h"

// Reads a window's followed list (follow.txt, config.yaml and every listed creator's archive,
// each of which may be held by a crawl for a while) on a thread of its own, and hands the rows
// to the window's thread, so that a long list never stops the window. Lives on the window's
// thread and is used only there.
//
// Only the newest request's rows are shown: a request made while a read is under way makes
// one more read after it (however many requests came meanwhile), and the rows of the read it
// outdated are dropped.
class FollowedRowsLoader final {
public:
    using Reader = std::function<FollowedRows(const std::filesystem::path& follow_file)>;
    // Runs on the window's thread with the rows of the newest request.
    using Shown = std::function<void(FollowedRows rows)>;

    // `post` hands tasks to the window's thread; `read` is what reads the rows (tests give
    // one of their own).
    FollowedRowsLoader(std::filesystem::path follow_file, PostToWindow post, Shown shown,
                       Reader read = read_followed_rows);
    // Waits for a read under way to end; its rows are dropped.
    ~FollowedRowsLoader();
    FollowedRowsLoader(const FollowedRowsLoader&) = delete;
    FollowedRowsLoader& operator=(const FollowedRowsLoader&) = delete;

    // Asks for the rows as the files hold them now; returns at once.
    void request();

    const std::filesystem::path& follow_file() const { return follow_file_; }

private:
    void work(const std::stop_token& stop);
    void show(std::uint64_t generation, FollowedRows rows);

    const std::filesystem::path follow_file_;
    PostToWindow post_;
    Shown shown_;
    Reader read_;

    std::mutex mutex_;
    std::condition_variable_any wanted_changed_;
    std::uint64_t wanted_ = 0;  // requests made; guarded by mutex_
    std::uint64_t taken_ = 0;   // the newest request a read has begun for; guarded by mutex_
    // Lives as long as the loader: rows that arrive after it has gone find it expired.
    std::shared_ptr<FollowedRowsLoader*> self_;
    // Last, so that it is stopped and joined before the rest goes.
    std::jthread worker_;
};
