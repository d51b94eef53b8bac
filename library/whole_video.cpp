/*
 * Finishes a video that is already whole on disk: sets its time, then makes the missing sidecars
 * one by one. finish_whole_video decides what is needed, and Folder does the writing, fetching and
 * warning. An existing name is the only record of earlier work, so a repeated run skips what it
 * finds. Workers of one crawl share LibraryState, which limits the poster to a single try.
 */
#include "library/whole_video.h"

#include <optional>
#include <system_error>

#include "feed/title.h"
#include "library/file_time.h"
#include "library/nfo.h"
#include "library/picture.h"
#include "library/replace_file.h"
#include "runlog/clock.h"
#include "runlog/runlog.h"
#include "util/files.h"

namespace {

// Must cover each extension that fetch_picture can give. One missing here would have its cover
// fetched again on every run.
constexpr const char* COVER_EXTENSIONS[] = {".jpg", ".png", ".webp"};

// "a.mp4" gives "a"; a name with another ending, ".MP4" included, is kept whole.
std::string stem_of(const std::string& file_name) {
    return file_name.ends_with(".mp4") ? file_name.substr(0, file_name.size() - 4) : file_name;
}

// Anything at the name, a link included, is left as it is.
bool present(const std::filesystem::path& path) {
    std::error_code ec;
    // symlink_status does not follow the link, so even one whose target is gone counts as present.
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// Makes files in one folder, all with the same time, or with the time they were written when none
// is given. It holds references to the context and the folder's path, so both must outlive it.
class Folder {
public:
    Folder(const TransferContext& context, const std::filesystem::path& dir, std::optional<std::int64_t> time)
        : context_(context), dir_(dir), time_(time) {}

    std::filesystem::path path(const std::string& name) const { return dir_ / path_from_utf8(name); }

    // Writes one sidecar; false after its "[WARN]" line.
    bool write(const std::string& name, std::string_view bytes, const char* what) {
        const std::filesystem::path target = path(name);
        if (auto failure = replace_file(target, bytes)) {
            log_info("[WARN] " + std::string(what) + "写入失败：" + name + "（" + *failure + "）", context_.view);
            return false;
        }
        // Failing to set the time is ignored: the sidecar itself is in place, so the result stays
        // true.
        if (time_) (void)set_file_time(target, *time_);
        return true;
    }

    // Fetches a picture into `name` + its extension (or into `fixed_name`); false after its
    // "[WARN]" line. A stop request ends it without one.
    bool fetch(http::Client& client, const std::string& url, const std::string& stem, const char* what,
               const std::string& fixed_name = {}) {
        auto fetched = fetch_picture(context_, client, url);
        if (auto* failure = std::get_if<http::Failure>(&fetched)) {
            // Being stopped is not counted as a failed sidecar, so it does not make
            // finish_whole_video return false.
            if (failure->kind == http::FailureKind::Stopped) return true;
            const std::string shown = fixed_name.empty() ? stem : fixed_name;
            log_info("[WARN] " + std::string(what) + "下载失败：" + shown + "（" + failure->text + "）", context_.view);
            return false;
        }
        const Picture& picture = std::get<Picture>(fetched);
        // The extension is known only now, from the answer; a fixed name is used as it stands.
        return write(fixed_name.empty() ? stem + picture.extension : fixed_name, picture.bytes, what);
    }

private:
    const TransferContext& context_;
    const std::filesystem::path& dir_;
    const std::optional<std::int64_t> time_;
};

// Milliseconds to whole seconds, rounded down.
std::int64_t seconds_of(std::int64_t ms) { return ms / 1000; }

}  // namespace

std::string info_json_name(const std::string& file_name) { return stem_of(file_name) + ".info.json"; }
std::string nfo_name(const std::string& file_name) { return stem_of(file_name) + ".nfo"; }
std::string cover_name(const std::string& file_name, const std::string& extension) {
    return stem_of(file_name) + extension;
}

bool finish_whole_video(const TransferContext& context, http::Client& client, const ItemPlan& plan,
                        const std::filesystem::path& save_dir, const std::string& file_name,
                        const LibrarySettings& settings, LibraryState& state) {
    const VideoFacts& facts = plan.facts;
    std::optional<std::int64_t> time;
    // Without a publish time `time` stays empty, and the video and its sidecars keep the times
    // they have.
    if (settings.file_time == FileTime::Publish && facts.published_ms) time = seconds_of(*facts.published_ms);
    Folder folder(context, save_dir, time);

    if (time) {
        const std::filesystem::path video = folder.path(file_name);
        const auto now = file_time_seconds(video);
        // Sets the time only when it differs, so a repeated run leaves the file alone.
        // file_time_seconds gives nothing for a link or an unreadable file, which skips the step.
        // A failure here is logged but does not change the return value.
        if (now && *now != *time)
            if (auto failure = set_file_time(video, *time))
                log_info("[WARN] 无法设置文件时间：" + file_name + "（" + *failure + "）", context.view);
    }
    const Sidecars& wanted = settings.sidecars;
    // Without the feed's element no sidecar is tried, and that counts as success.
    if (!wanted.any() || !plan.element) return true;

    bool complete = true;
    // &= runs its right side even when `complete` is already false, so one failed sidecar does not
    // keep the next from being made. Invalid UTF-8 in the element is replaced, where dump would
    // otherwise throw.
    if (wanted.info_json && !present(folder.path(info_json_name(file_name))))
        complete &= folder.write(info_json_name(file_name),
                                 plan.element->dump(2, ' ', false, Json::error_handler_t::replace) + "\n", "视频信息文件");
    if (wanted.nfo && !present(folder.path(nfo_name(file_name)))) {
        NfoFacts nfo;
        nfo.caption = caption_of(*plan.element);
        nfo.title = plan.video_title;
        nfo.published_ms = facts.published_ms;
        nfo.date_added = local_time_text();
        nfo.studio = facts.author_name.value_or(settings.user_id);
        nfo.duration_ms = facts.duration_ms;
        nfo.video_id = video_id_of(*plan.element).value_or(plan.file_id);
        complete &= folder.write(nfo_name(file_name), nfo_text(nfo), "NFO文件");
    }
    if (wanted.cover && facts.cover_url) {
        bool have = false;
        // The picture's type is unknown before it is fetched, so a cover under any of the
        // extensions will do.
        for (const char* extension : COVER_EXTENSIONS) have = have || present(folder.path(cover_name(file_name, extension)));
        if (!have) complete &= folder.fetch(client, *facts.cover_url, stem_of(file_name), "封面");
    }
    // The order matters. exchange comes after the avatar check, so a video without an avatar does
    // not use up the crawl's one try. It returns the old value, so just one worker gets false and
    // goes on, and a failed fetch is not repeated by the others.
    if (wanted.nfo && facts.avatar_url && !state.poster_tried.exchange(true) && !present(folder.path(POSTER_NAME))) {
        // The poster belongs to the creator, not to this video, so it does not take the video's
        // publish time.
        Folder undated(context, save_dir, std::nullopt);
        complete &= undated.fetch(client, *facts.avatar_url, "", "头像", POSTER_NAME);
    }
    return complete;
}
