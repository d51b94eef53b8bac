#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "config/name_template.h"
#include "feed/feed_json.h"
#include "feed/file_name.h"
#include "feed/video_facts.h"

// A failure inside the item steps; the crawl logs it and goes on with the next item.
struct ItemFailure {
    std::string text;
};

// What the item steps make of one element of `feeds` before they touch the disk or the
// network: its title, and either the reason it is passed over or its address and file name.
struct ItemPlan {
    enum class Action {
        NoAddress,  // neither address list has an entry: "[WARN] 无视频链接，跳过：{title}"
        NoUrl,      // the first address record has a blank url: passed over without a line
        Fetch,      // probe an existing file, then download or resume
    };
    Action action = Action::NoAddress;
    std::string video_title;
    std::string video_url;  // Fetch only
    std::string file_name;  // Fetch only: one path component, by default "{title}_{id}.mp4"
    std::string file_id;    // Fetch only: the {id} of the name (the id's text, or where it stood)
    bool untitled = false;  // the caption left nothing: the title is "无标题_" + the time
    bool renamed = false;   // the usual name is another video's: {id} ends in a hash of the id
    const Json* element = nullptr;  // the element of `feeds` it was made from, alive with its page
    VideoFacts facts;               // what else the element says about its video
    // Fetch only: what the name was made of, and how, so that a renamed one is made alike.
    const NameTemplate* name_template = nullptr;
    NameFields name_fields;
    std::optional<std::size_t> title_at;  // see RenderedName
};

// How a crawl names its files: the template (null: "{title}_{id}") and the profile's user id.
struct Naming {
    const NameTemplate* name_template = nullptr;
    std::string user_id;
};

// The name `plan` would have with `id` in place of its id; nullopt when it cannot be made.
std::optional<RenderedName> name_with_id(const ItemPlan& plan, const std::string& id);

// An untitled video's name is the same in every run but for the time in its title: the
// part before and after that title, by which a later run finds the file again. nullopt when
// the plan is titled, or its title was cut or appears more than once.
struct UntitledFrame {
    std::string before, after;
};
std::optional<UntitledFrame> untitled_frame(const ItemPlan& plan);

// Reads one element of `feeds` at `position` on page `page_num`. Throws ItemFailure for a
// malformed element. Reads nothing but the element (and the clock, for an empty title).
ItemPlan plan_feed_item(const Json& item, long long page_num, std::size_t position, const Naming& naming = {});

// What identifies a video from one run to the next: its id, text as it is and anything else
// as its JSON text. An element without an id (absent, null or empty text) has none: its file
// name only says where it stood.
std::optional<std::string> video_id_of(const Json& item);

// The caption as the feed gives it, empty when it has none.
std::string caption_of(const Json& item);
