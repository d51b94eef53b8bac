#pragma once

#include <optional>
#include <string>

#include "follow/creators_run.h"

// The one notice an automatic run of the followed list may give, from its creators'
// outcomes; the window shows it in the notification area. A failed page or an error answer
// comes first, since only the user can mend it (most often by new cookies): "同步失败：名称，
// 第 N 页请求失败。Cookie 可能已过期，请在 设置 中更新", naming the first creator it befell and
// nothing of what was sent. Otherwise new videos: "同步完成：新视频 N 个（来自 K 位作者）".
// Nothing when nothing changed. Runs started by hand give none: their lines are in front of
// the user.
[[nodiscard]] std::optional<std::string> auto_sync_notice(const CreatorsRunResult& run);
