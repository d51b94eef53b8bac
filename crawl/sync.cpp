#include "crawl/sync.h"

#include <system_error>

#include "crawl/session.h"
#include "runlog/runlog.h"
#include "util/files.h"

namespace {

const Json& photo_of(const Json& item) {
    static const Json empty_object = Json::object();
    const auto photo = item.find("photo");
    return photo == item.end() || !photo->is_object() ? empty_object : *photo;
}

// What identifies a video from one run to the next: its id, text as it is and anything else
// as its JSON text. An element without an id has none: its file name only says where it stood.
std::optional<std::string> video_id_of(const Json& item) {
    const Json& photo = photo_of(item);
    const auto id = photo.find("id");
    if (id == photo.end()) return std::nullopt;
    return id->is_string() ? id->get<std::string>() : id->dump();
}

std::string caption_of(const Json& item) {
    const Json& photo = photo_of(item);
    const auto caption = photo.find("caption");
    return caption != photo.end() && caption->is_string() ? caption->get<std::string>() : std::string();
}

// A name read back from the archive is used only as one plain name inside the save folder.
bool is_plain_name(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    const std::filesystem::path path = path_from_utf8(name);
    return path == path.filename();
}

bool recorded_file_whole(const std::filesystem::path& save_path, const VideoRecord& record) {
    if (record.size == 0 || !is_plain_name(record.file_name)) return false;
    const std::filesystem::path file = save_path / path_from_utf8(record.file_name);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return false;
    const std::uint64_t size = std::filesystem::file_size(file, ec);
    return !ec && size == record.size;
}

void warn_unusable(const std::filesystem::path& file, const ArchiveError& error, LogView* view) {
    log_info("[WARN] 下载记录无法使用：" + path_to_utf8(file) + "（" + error.text + "），本次按普通模式继续", view);
}

}  // namespace

std::unique_ptr<SyncRun> SyncRun::start(const CrawlSession& session) {
    const std::filesystem::path file = session.save_path / ARCHIVE_FILE_NAME;
    auto opened = Archive::open(file);
    if (auto* e = std::get_if<ArchiveError>(&opened)) {
        warn_unusable(file, *e, session.view());
        return nullptr;
    }
    Archive archive = std::get<Archive>(std::move(opened));
    const auto begun = archive.begin_run();
    if (auto* e = std::get_if<ArchiveError>(&begun)) {
        warn_unusable(file, *e, session.view());
        return nullptr;
    }
    const RunStart run = std::get<RunStart>(begun);
    if (run.previous == PreviousRun::NotClean)
        log_info("[INFO] 上次同步未完整结束，本次检查全部页面", session.view());
    return std::make_unique<SyncRun>(std::move(archive), file, run.run_id, run.previous == PreviousRun::Clean,
                                     session.view());
}

SyncRun::SyncRun(Archive archive, std::filesystem::path file, std::int64_t run_id, bool may_stop_early, LogView* view)
    : archive_(std::move(archive)), file_(std::move(file)), run_id_(run_id), may_stop_early_(may_stop_early), view_(view) {}

ItemOutcome SyncRun::handle_item(const CrawlSession& session, http::Client& client, const Json& item, long long page_num,
                                 std::size_t position) {
    ItemPlan plan;
    try {
        plan = plan_feed_item(item, page_num, position);
    } catch (...) {
        element_failed();
        throw;
    }
    return handle_planned(session, client, plan);
}

ItemOutcome SyncRun::handle_planned(const CrawlSession& session, http::Client& client, const ItemPlan& plan) {
    // Without an address there is nothing to fetch, now or later: such an element neither
    // shows that the page is known nor that it is new.
    if (plan.action != ItemPlan::Action::Fetch || !plan.element) return handle_planned_item(session, client, plan);
    const Json& item = *plan.element;
    const std::optional<std::string> video_id = video_id_of(item);
    const Lookup lookup = look_up(session.save_path, video_id);
    if (!lookup.in_use) return handle_planned_item(session, client, plan);
    if (lookup.skip_as) {
        log_info("[OK] 已完整下载，跳过：" + *lookup.skip_as, view_);
        return ItemOutcome::NotCounted;
    }

    const auto thread = std::this_thread::get_id();
    {
        std::lock_guard lock(mutex_);
        current_[thread] = Element{video_id, caption_of(item), &item, false};
    }
    // The run is clean only if every video it handles ends complete, or the run was stopped.
    auto end_element = [&](bool stopped) {
        std::lock_guard lock(mutex_);
        if (!stopped && !current_[thread].complete) unclean_ = true;
        current_.erase(thread);
    };
    ItemOutcome outcome;
    try {
        outcome = handle_planned_item(session, client, plan);
    } catch (...) {
        end_element(false);
        throw;
    }
    end_element(outcome == ItemOutcome::Stopped);
    return outcome;
}

SyncRun::Lookup SyncRun::look_up(const std::filesystem::path& save_path, const std::optional<std::string>& video_id) {
    std::lock_guard lock(mutex_);
    Lookup lookup;
    if (!archive_) return lookup;
    lookup.in_use = true;
    if (video_id) {
        auto found = archive_->find(*video_id);
        if (auto* e = std::get_if<ArchiveError>(&found)) {
            give_up(*e);
            return Lookup{};
        }
        if (const auto& record = std::get<std::optional<VideoRecord>>(found)) {
            lookup.known = record->run_id < run_id_ && record->by_clean_run;
            if (recorded_file_whole(save_path, *record)) {
                lookup.skip_as = record->file_name;
                // Found whole by this run: if it ends cleanly, the record may serve a later
                // early stop, whichever run wrote it.
                if (!record->by_clean_run && record->run_id != run_id_)
                    if (auto e = archive_->confirm(*video_id, run_id_)) give_up(*e);
            }
        }
    }
    ++(lookup.known ? page_known_ : page_unknown_);
    return lookup;
}

void SyncRun::element_failed() {
    std::lock_guard lock(mutex_);
    ++page_unknown_;
    unclean_ = true;
}

void SyncRun::start_page() {
    std::lock_guard lock(mutex_);
    page_known_ = 0;
    page_unknown_ = 0;
}

bool SyncRun::page_ends_sync() const {
    std::lock_guard lock(mutex_);
    return archive_ && may_stop_early_ && page_unknown_ == 0 && page_known_ > 0;
}

void SyncRun::reached_end() {
    std::lock_guard lock(mutex_);
    reached_end_ = true;
}

void SyncRun::finish() {
    std::lock_guard lock(mutex_);
    if (!archive_) return;
    if (auto e = archive_->end_run(run_id_, reached_end_ && !unclean_)) give_up(*e);
}

void SyncRun::file_complete(const std::filesystem::path& save_path, std::uint64_t size) {
    // An empty file proves nothing: no video is empty.
    if (size == 0) return;
    std::lock_guard lock(mutex_);
    const auto element = current_.find(std::this_thread::get_id());
    if (element == current_.end()) return;
    element->second.complete = true;
    if (!archive_ || !element->second.video_id) return;
    const SavedVideo video{*element->second.video_id, path_to_utf8(save_path.filename()), size,
                           element->second.caption, element->second.item->dump()};
    if (auto e = archive_->record(video, run_id_)) give_up(*e);
}

void SyncRun::give_up(const ArchiveError& error) {
    warn_unusable(file_, error, view_);
    archive_.reset();
}

bool sync_requested(const CrawlSession& session) {
    if (session.options.sync) return *session.options.sync;
    const Config& config = *session.own_config;
    const auto value = config.find("sync");
    if (value == config.end() || value->is_null()) return false;
    if (value->is_boolean()) return value->get<bool>();
    log_info("[WARN] 配置项 sync 应为 true 或 false，实际是：" + value->dump() + "，本次不使用同步模式", session.view());
    return false;
}

void note_complete_file(const CrawlSession& session, const std::filesystem::path& save_path, std::uint64_t size) {
    if (session.sync) session.sync->file_complete(save_path, size);
}
