#include "sync/sync_run.h"

#include <system_error>

#include "feed/title.h"
#include "runlog/runlog.h"
#include "system/file_lock.h"
#include "util/files.h"

namespace {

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
    // The file itself, never what a link at its name points to (the standard library's own
    // look at a link follows it on some systems: the system's own call decides).
    if (is_link(file) || !std::filesystem::is_regular_file(std::filesystem::symlink_status(file, ec))) return false;
    const std::uint64_t size = std::filesystem::file_size(file, ec);
    return !ec && size == record.size;
}

void warn_unusable(const std::filesystem::path& file, const ArchiveError& error, LogView* view) {
    log_info("[WARN] 下载记录无法使用：" + path_to_utf8(file) + "（" + error.text + "），本次按普通模式继续", view);
}

}  // namespace

std::unique_ptr<SyncRun> SyncRun::start(const std::filesystem::path& save_path, LogView* view,
                                        const std::stop_token& stop) {
    const std::filesystem::path file = save_path / ARCHIVE_FILE_NAME;
    auto opened = Archive::open(file, stop);
    if (auto* e = std::get_if<ArchiveError>(&opened)) {
        warn_unusable(file, *e, view);
        return nullptr;
    }
    Archive archive = std::get<Archive>(std::move(opened));
    const auto begun = archive.begin_run();
    if (auto* e = std::get_if<ArchiveError>(&begun)) {
        warn_unusable(file, *e, view);
        return nullptr;
    }
    const RunStart run = std::get<RunStart>(begun);
    if (run.previous == PreviousRun::NotClean) log_info("[INFO] 上次同步未完整结束，本次检查全部页面", view);
    return std::make_unique<SyncRun>(std::move(archive), file, run.run_id, run.previous == PreviousRun::Clean, view,
                                     stop);
}

SyncRun::SyncRun(Archive archive, std::filesystem::path file, std::int64_t run_id, bool may_stop_early, LogView* view,
                 std::stop_token stop)
    : archive_(std::move(archive)),
      file_(std::move(file)),
      run_id_(run_id),
      may_stop_early_(may_stop_early),
      view_(view),
      stop_(std::move(stop)) {}

ItemResult SyncRun::handle_planned(const TransferContext& context, http::Client& client, const ItemPlan& plan,
                                   const std::filesystem::path& save_dir) {
    // Without an address there is nothing to fetch, now or later: such an element neither
    // shows that the page is known nor that it is new.
    if (plan.action != ItemPlan::Action::Fetch || !plan.element)
        return handle_planned_item(context, client, plan, save_dir);
    const Json& item = *plan.element;
    const std::optional<std::string> video_id = video_id_of(item);
    const Lookup lookup = look_up(save_dir, video_id);
    if (!lookup.in_use) return handle_planned_item(context, client, plan, save_dir);
    if (lookup.skip_as) {
        log_info("[OK] 已完整下载，跳过：" + lookup.skip_as->file_name, view_);
        ItemResult skipped;
        skipped.file_name = lookup.skip_as->file_name;
        skipped.whole_size = lookup.skip_as->size;
        return skipped;
    }
    ItemResult result;
    // What is recorded as whole is on the disk before its record is.
    TransferContext recording = context;
    recording.flush_whole_files = true;
    try {
        result = handle_planned_item(recording, client, plan, save_dir);
    } catch (...) {
        std::lock_guard lock(mutex_);
        unclean_ = true;
        throw;
    }
    note_result(video_id, item, result);
    return result;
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
                lookup.skip_as = record;
                // Found whole by this run: if it ends cleanly, the record may serve a later
                // early stop, whichever run wrote it.
                if (!record->by_clean_run && record->run_id != run_id_)
                    if (auto e = archive_->confirm(*video_id, run_id_)) give_up(*e);
            } else if (!out_of_step_) {
                // A recorded file that is gone or not whole: the folder has lost what the
                // archive vouches for, so no page of known videos can show that nothing
                // further down is missing.
                out_of_step_ = true;
                log_info("[INFO] 已记录的视频文件缺失或不完整，本次检查全部页面", view_);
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

void SyncRun::sidecar_missing() {
    std::lock_guard lock(mutex_);
    unclean_ = true;
}

void SyncRun::start_page() {
    std::lock_guard lock(mutex_);
    page_known_ = 0;
    page_unknown_ = 0;
}

bool SyncRun::page_ends_sync() const {
    std::lock_guard lock(mutex_);
    return archive_ && may_stop_early_ && !out_of_step_ && page_unknown_ == 0 && page_known_ > 0;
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

void SyncRun::note_result(const std::optional<std::string>& video_id, const Json& item, const ItemResult& result) {
    std::lock_guard lock(mutex_);
    // An empty file proves nothing: no video is empty. A stopped video leaves the run as
    // clean as it was: the stop itself decides.
    if (!result.whole_size || *result.whole_size == 0) {
        if (result.outcome != ItemOutcome::Stopped) unclean_ = true;
        return;
    }
    if (!archive_ || !video_id) return;
    const SavedVideo video{*video_id, result.file_name, *result.whole_size, caption_of(item), item.dump()};
    if (auto e = archive_->record(video, run_id_)) give_up(*e);
}

void SyncRun::give_up(const ArchiveError& error) {
    // A stop ends the wait for a busy archive; the crawl is ending, and the archive is fine.
    if (!stop_.stop_requested()) warn_unusable(file_, error, view_);
    archive_.reset();
}

bool SyncRun::name_taken(const ItemPlan& plan, const std::optional<std::string>& video_id) {
    std::lock_guard lock(mutex_);
    if (!archive_) return false;
    // An untitled video's file is found again by the end of its name (see the item steps).
    std::string prefix, suffix;
    if (const auto frame = untitled_frame(plan)) {
        prefix = frame->before + std::string(UNTITLED_PREFIX);
        suffix = frame->after;
    }
    auto found = archive_->ids_named(plan.file_name, prefix, suffix);
    if (auto* e = std::get_if<ArchiveError>(&found)) {
        give_up(*e);
        return false;
    }
    for (const std::string& id : std::get<std::vector<std::string>>(found))
        if (!video_id || id != *video_id) return true;
    return false;
}

bool sync_requested(const std::optional<bool>& option, const Config& own_config, LogView* view) {
    if (option) return *option;
    const auto value = own_config.find("sync");
    if (value == own_config.end() || value->is_null()) return false;
    if (value->is_boolean()) return value->get<bool>();
    log_info("[WARN] 配置项 sync 应为 true 或 false，实际是：" + value->dump() + "，本次不使用同步模式", view);
    return false;
}
