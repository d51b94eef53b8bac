#include "window/login_check_worker.h"

#include <exception>

#include "runlog/runlog.h"
#include "window/login_check_press.h"

LoginCheckWorker::LoginCheckWorker(PostToWindow post)
    : post_(std::move(post)), self_(std::make_shared<LoginCheckWorker*>(this)) {}

// The thread is joined first (it is the last member); then the hand-back loses its target.
LoginCheckWorker::~LoginCheckWorker() = default;

bool LoginCheckWorker::start(std::string user_id_text, std::filesystem::path follow_file, LogView* text_widget, Done done) {
    if (running_) return false;
    running_ = true;
    const std::weak_ptr<LoginCheckWorker*> owner = self_;
    // A finished thread from the check before is joined here, at once.
    thread_ = std::jthread([post = post_, owner, user = std::move(user_id_text), file = std::move(follow_file),
                            text_widget, done = std::move(done)](std::stop_token stop) mutable {
        std::string outcome;
        // A check reports its own failures; should something escape all the same, the dialog
        // still gets its button back.
        try {
            outcome = press_check_login(user, file, text_widget, std::move(stop));
        } catch (const std::exception& e) {
            outcome = std::string("[ERR] 检查登录意外中断：") + e.what();
            try {
                log_info(outcome, text_widget);
            } catch (...) {
            }
        }
        post([owner, done = std::move(done), outcome = std::move(outcome)] {
            const auto self = owner.lock();
            if (!self) return;
            (*self)->running_ = false;
            if (done) done(outcome);
        });
    });
    return true;
}
