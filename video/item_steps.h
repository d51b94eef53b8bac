#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "feed/item_plan.h"
#include "http/http.h"
#include "video/transfer_context.h"

enum class ItemOutcome {
    Counted,    // a download finished complete
    NotCounted, // skipped as complete, or passed over for want of an address
    Failed,     // the element failed, or its download failed or ended incomplete
    Busy,       // passed over: another task is downloading the same file
    Stopped,    // the crawl was asked to stop during its download
};

// What became of one planned element.
struct ItemResult {
    ItemOutcome outcome = ItemOutcome::NotCounted;
    // The file the video went to (Fetch only), one name inside the save folder.
    std::string file_name;
    // The file holds the whole video, at this size: a finished download of every announced
    // byte, a size check, or a ranged request that named the file's size as the video's.
    std::optional<std::uint64_t> whole_size;
};

// The steps of one planned element, start to finish, whichever worker runs it: passes over
// an element without an address, names the file inside `save_dir`, skips a complete file,
// otherwise downloads or resumes it. Throws ItemFailure.
ItemResult handle_planned_item(const TransferContext& context, http::Client& client, const ItemPlan& plan,
                               const std::filesystem::path& save_dir);
