#pragma once

#include <optional>
#include <string>
#include <string_view>

// A user id becomes part of folder names ({user_id} in the save folder's template, and so the
// archive's place), so it may not lead out of the folder it is put in nor carry a control
// character into a name, a console or the log: no "/" or "\", no control character (NUL
// included), and not "." or "..". Every place that takes an id from outside (-u, follow.txt,
// 关注) asks here.

// Why `id` cannot be a user id, as a short text; nullopt when it can.
[[nodiscard]] std::optional<std::string> user_id_problem(std::string_view id);
