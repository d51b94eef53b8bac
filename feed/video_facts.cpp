/*
 * Collects optional facts about a video and its author from one feed element without failing on
 * bad data. Each field goes through `take`, which looks the member up, hands it to a reader and
 * records the field's name when the reader refuses it. Photo fields are read before author fields,
 * and that order is the order of `malformed`.
 */
#include "feed/video_facts.h"

#include <cstdint>

namespace {

const Json* find_member(const Json& object, const char* name) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(name);
    // Null and empty text say nothing, as an absent member does.
    if (it == object.end() || it->is_null() || (it->is_string() && it->get_ref<const std::string&>().empty()))
        return nullptr;
    // Points into `object`, so it is valid only as long as that JSON value lives unchanged.
    return &*it;
}

// A whole number from `low` to `high`; a number with a fraction, a text or one out of range
// is malformed.
std::optional<std::int64_t> whole_number(const Json* value, std::int64_t low, std::int64_t high) {
    // Booleans and numbers written with a fraction or exponent are not integers to the JSON
    // library.
    if (!value->is_number_integer()) return std::nullopt;
    // The comparison is made unsigned, before narrowing: 18446744073709551615 cast first would
    // turn into -1. `low` is not looked at here, so it must not be above zero.
    if (value->is_number_unsigned()) {
        const auto n = value->get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(high)) return std::nullopt;
        return static_cast<std::int64_t>(n);
    }
    const auto n = value->get<std::int64_t>();
    if (n < low || n > high) return std::nullopt;
    return n;
}

// Non-empty text.
std::optional<std::string> text(const Json* value) {
    if (!value->is_string() || value->get_ref<const std::string&>().empty()) return std::nullopt;
    return value->get<std::string>();
}

// Reads `name` of `object` with `read`; a present value that `read` refuses is noted.
template <typename Read>
auto take(const Json& object, const char* name, const std::string& shown, std::vector<std::string>& malformed,
          Read read) -> decltype(read(nullptr)) {
    const Json* value = find_member(object, name);
    // Absent is not malformed: nothing is noted, and `read` never gets a null pointer.
    if (!value) return std::nullopt;
    auto result = read(value);
    if (!result) malformed.push_back(shown);
    return result;
}

}  // namespace

VideoFacts read_video_facts(const Json& item) {
    VideoFacts facts;
    const Json* photo = find_member(item, "photo");
    static const Json no_object = Json::object();
    // A photo that is missing or no object is replaced by an empty one, so each lookup below finds
    // nothing and `malformed` gets no entry for it.
    const Json& p = photo && photo->is_object() ? *photo : no_object;
    auto& bad = facts.malformed;
    constexpr std::int64_t MAX = INT64_MAX;

    facts.published_ms = take(p, "timestamp", "photo.timestamp", bad,
                              [](const Json* v) { return whole_number(v, 0, LATEST_PUBLISH_MS); });
    // The reader has three outcomes: an address, nullopt for a malformed list, and empty text for
    // an empty list, which `take` does not note as malformed.
    facts.cover_url = take(p, "coverUrls", "photo.coverUrls", bad, [](const Json* v) -> std::optional<std::string> {
        if (!v->is_array()) return std::nullopt;
        if (v->empty()) return std::string();  // no cover listed: look at coverUrl
        const Json* url = find_member((*v)[0], "url");
        return url ? text(url) : std::nullopt;
    });
    // Empty text was only the mark for an empty list and must not reach the caller as an address.
    if (facts.cover_url && facts.cover_url->empty()) facts.cover_url.reset();
    if (!facts.cover_url) facts.cover_url = take(p, "coverUrl", "photo.coverUrl", bad, text);
    facts.duration_ms = take(p, "duration", "photo.duration", bad, [](const Json* v) { return whole_number(v, 0, MAX); });
    facts.view_count = take(p, "viewCount", "photo.viewCount", bad, [](const Json* v) { return whole_number(v, 0, MAX); });
    facts.like_count = take(p, "likeCount", "photo.likeCount", bad, [](const Json* v) { return whole_number(v, 0, MAX); });

    const Json* author = find_member(item, "author");
    // Unlike a photo of the wrong type, this is noted; the photo facts already read are kept.
    if (author && !author->is_object()) {
        bad.push_back("author");
        return facts;
    }
    if (!author) return facts;
    facts.author_id = take(*author, "id", "author.id", bad, [](const Json* v) -> std::optional<std::string> {
        if (v->is_number_integer()) return v->dump();
        return text(v);
    });
    facts.author_name = take(*author, "name", "author.name", bad, text);
    facts.avatar_url = take(*author, "headerUrl", "author.headerUrl", bad, text);
    return facts;
}
