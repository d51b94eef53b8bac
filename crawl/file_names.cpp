#include "crawl/file_names.h"

#include "feed/file_name.h"

std::string file_key(const ItemPlan& plan) {
    if (const auto frame = untitled_frame(plan)) return "untitled:" + frame->before + '\n' + frame->after;
    return plan.file_name;
}

std::string file_owner(const ItemPlan& plan, long long page_num, std::size_t position) {
    if (plan.element)
        if (const auto id = video_id_of(*plan.element)) return "id:" + *id;
    return "at:" + std::to_string(page_num) + ":" + std::to_string(position);
}

std::optional<std::string> FileNames::claim(ItemPlan& plan, const std::string& owner,
                                            const TakenElsewhere& taken_elsewhere) {
    const auto free_for_owner = [&](const ItemPlan& p) {
        const auto found = owner_of_.find(file_key(p));
        if (found != owner_of_.end()) return found->second == owner;
        return !taken_elsewhere || !taken_elsewhere(p);
    };
    if (!free_for_owner(plan)) {
        ItemPlan renamed = plan;
        auto name = name_with_id(plan, plan.file_id + "_" + id_mark(owner));
        if (!name) return "视频ID过长，无法组成有效的文件名";
        renamed.file_name = std::move(name->name);
        renamed.title_at = name->title_at;
        renamed.renamed = true;
        if (!free_for_owner(renamed)) return "文件名已被另一个视频占用：" + renamed.file_name;
        plan = std::move(renamed);
    }
    owner_of_.emplace(file_key(plan), owner);
    return std::nullopt;
}
