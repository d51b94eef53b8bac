/*
 * Decides what to do with one element of a feed page: fetch it under a planned name, or note that
 * it has no address. Planning goes through title, id, address, facts and name in that order, and a
 * malformed element leaves by throwing ItemFailure. The name fields stay in the plan, so that
 * name_with_id can render the same video again under another id. The two readers at the end take
 * the id and caption uncleaned and treat a malformed photo as an empty one.
 */
#include "feed/item_plan.h"

#include "feed/file_name.h"
#include "feed/title.h"

namespace {

// A missing member reads as null, so callers need one test for both. The result may point into
// `object` and must not outlive it.
const Json& member(const Json& object, const char* name) {
    static const Json null_value;
    const auto it = object.find(name);
    return it == object.end() ? null_value : *it;
}

const Json& photo_of(const Json& item) {
    static const Json empty_object = Json::object();
    const auto photo = item.find("photo");
    return photo == item.end() || !photo->is_object() ? empty_object : *photo;
}

// Null and empty text name no video: two such elements must not share a name or a record.
bool is_no_id(const Json& id) { return id.is_null() || (id.is_string() && id.get_ref<const std::string&>().empty()); }

// Parsed once, on first use; std::get would throw if DEFAULT_FILE_NAME were not a valid template.
const NameTemplate& default_template() {
    static const NameTemplate pieces = std::get<NameTemplate>(parse_name_template(DEFAULT_FILE_NAME));
    return pieces;
}

}  // namespace

std::optional<RenderedName> name_with_id(const ItemPlan& plan, const std::string& id) {
    NameFields fields = plan.name_fields;
    fields.id = id;
    return render_file_name(plan.name_template ? *plan.name_template : default_template(), fields);
}

std::optional<UntitledFrame> untitled_frame(const ItemPlan& plan) {
    if (!plan.untitled || !plan.title_at) return std::nullopt;
    const std::size_t at = *plan.title_at;
    // The title must stand at the recorded offset before the name is split by its length. In
    // 2024-03-05_{title}_v1.mp4 that offset is 11.
    if (plan.file_name.compare(at, plan.video_title.size(), plan.video_title) != 0) return std::nullopt;
    return UntitledFrame{plan.file_name.substr(0, at), plan.file_name.substr(at + plan.video_title.size())};
}

ItemPlan plan_feed_item(const Json& item, long long page_num, std::size_t position, const Naming& naming) {
    if (!item.is_object()) throw ItemFailure{"视频条目不是JSON对象"};
    const auto photo_it = item.find("photo");
    static const Json empty_object = Json::object();
    const Json& photo = photo_it == item.end() ? empty_object : *photo_it;
    if (!photo.is_object()) throw ItemFailure{"photo 不是JSON对象"};

    ItemPlan plan;
    // Borrowed, not copied: the item must outlive the plan.
    plan.element = &item;
    const auto caption_it = photo.find("caption");
    // A missing caption is accepted, but a null one is not text and fails the item.
    if (caption_it != photo.end() && !caption_it->is_string()) throw ItemFailure{"caption 不是文本"};
    plan.video_title = clean_title_text(caption_it == photo.end() ? "" : caption_it->get<std::string>());
    plan.untitled = plan.video_title.empty();
    if (plan.untitled) plan.video_title = untitled_title();

    const auto id_it = photo.find("id");
    // Without an id, position 5 of page 2 gives video_2_5, which keeps such elements apart by
    // where they stand.
    const std::string video_id = id_it == photo.end() || is_no_id(*id_it)
                                     ? "video_" + std::to_string(page_num) + "_" + std::to_string(position)
                                     : id_text(*id_it);

    const Json* video_urls = &member(photo, "photoUrls");
    if (is_blank(*video_urls)) video_urls = &member(photo, "photoH265Urls");
    // Both lists were missing or blank. Returning here leaves the address, facts and file name
    // unset, so a caller must look at the action before using them.
    if (is_blank(*video_urls)) {
        plan.action = ItemPlan::Action::NoAddress;
        return plan;
    }
    if (!video_urls->is_array()) throw ItemFailure{"视频地址列表不是数组"};
    // Element 0 exists, because an empty array has already been taken as blank above.
    const Json& first = (*video_urls)[0];
    if (!first.is_object()) throw ItemFailure{"视频地址记录不是JSON对象"};
    const Json& url = member(first, "url");
    if (is_blank(url)) {
        plan.action = ItemPlan::Action::NoUrl;
        return plan;
    }
    if (!url.is_string()) throw ItemFailure{"视频地址不是文本"};
    plan.video_url = url.get<std::string>();

    plan.facts = read_video_facts(item);
    plan.name_template = naming.name_template;
    // Must be filled before name_with_id runs, which reads both the fields and the template from
    // the plan.
    plan.name_fields = NameFields{plan.video_title, video_id, plan.facts.published_ms, naming.user_id,
                                  plan.facts.author_name.value_or("")};
    auto rendered = name_with_id(plan, video_id);
    if (!rendered) throw ItemFailure{"视频ID过长，无法组成有效的文件名"};
    plan.file_name = std::move(rendered->name);
    plan.title_at = rendered->title_at;
    plan.file_id = video_id;
    plan.action = ItemPlan::Action::Fetch;
    return plan;
}

// Gives the id without the removal of forbidden characters that id_text applies for file names, so
// it can differ from the plan's file_id. A numeric id 12 becomes the text 12.
std::optional<std::string> video_id_of(const Json& item) {
    const Json& photo = photo_of(item);
    const auto id = photo.find("id");
    if (id == photo.end() || is_no_id(*id)) return std::nullopt;
    return id->is_string() ? id->get<std::string>() : id->dump();
}

std::string caption_of(const Json& item) {
    const Json& photo = photo_of(item);
    const auto caption = photo.find("caption");
    return caption != photo.end() && caption->is_string() ? caption->get<std::string>() : std::string();
}
