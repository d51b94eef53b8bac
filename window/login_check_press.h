#pragma once

#include <filesystem>
#include <stop_token>
#include <string>

class LogView;

// 检查登录 in the settings dialog: checks the login for the id (or link) in 用户ID, or, when that
// is empty, for every creator of the follow list, as --check does; the lines go to the log.
// Returns the first creator's outcome, for the dialog to show beside the button. Makes
// requests: call it on a worker thread, never the window's.
[[nodiscard]] std::string press_check_login(const std::string& user_id_text, const std::filesystem::path& follow_file,
                                            LogView* text_widget, std::stop_token stop);
