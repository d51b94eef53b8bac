#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "window/post_to_window.h"

class LogView;

// 检查登录's worker: press_check_login on a thread of its own, its first outcome line handed
// back to the window's thread. Lives on the window's thread and is used only there. Going
// away (the dialog closed during a check), it asks the check to stop and waits for it, which
// takes about a second at most; an outcome that has not been handed over by then is dropped.
class LoginCheckWorker final {
public:
    explicit LoginCheckWorker(PostToWindow post);
    ~LoginCheckWorker();
    LoginCheckWorker(const LoginCheckWorker&) = delete;
    LoginCheckWorker& operator=(const LoginCheckWorker&) = delete;

    // Runs on the window's thread with the first creator's outcome line once the check ends.
    using Done = std::function<void(const std::string& outcome)>;

    // Starts one check of `user_id_text` (or of the follow list when that is empty), its lines
    // going to `text_widget`. False, and nothing started, while a check runs.
    bool start(std::string user_id_text, std::filesystem::path follow_file, LogView* text_widget, Done done);

    // A check has started and its outcome has not been handed back yet.
    bool running() const { return running_; }

private:
    PostToWindow post_;
    bool running_ = false;
    // Lives as long as the worker: a hand-back that arrives after it has gone does nothing.
    std::shared_ptr<LoginCheckWorker*> self_;
    // Last, so that it is joined before the rest goes.
    std::jthread thread_;
};
