/*
 * Decides where configuration and logs live and holds the decision in one process-wide optional.
 * choose_data_dir may create the per-user folder but only returns a choice, which takes effect
 * once set_data_dir stores it. Later calls read the optional, where empty means the program
 * directory.
 */
#include "system/data_dir.h"

#include <system_error>
#include <vector>

#include "system/program_dir.h"
#include "runlog/runlog.h"
#include "util/files.h"

namespace {

// Set only when the per-user folder stands in for the program directory.
std::optional<std::filesystem::path> USER_DATA_DIR;

// Creates `dir` and whichever of its parents are missing, each readable by its owner only.
bool make_private_dirs(const std::filesystem::path& dir) {
    std::error_code ec;
    std::vector<std::filesystem::path> missing;
    // Climbs to the nearest existing folder: for /a/b/c with only /a present, `missing` holds
    // /a/b/c then /a/b, and the reversed loop below makes /a/b first.
    for (std::filesystem::path p = dir; !p.empty() && !std::filesystem::exists(p, ec); p = p.parent_path()) {
        missing.push_back(p);
        // A root is its own parent, so a missing one would otherwise loop forever.
        if (p == p.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        std::filesystem::create_directory(*it, ec);
        if (ec) return false;
        std::filesystem::permissions(*it, std::filesystem::perms::owner_all, ec);
    }
    return std::filesystem::is_directory(dir, ec);
}

}  // namespace

DataDir choose_data_dir(const std::filesystem::path& program_dir,
                        const std::optional<std::filesystem::path>& user_dir,
                        const std::function<bool(const std::filesystem::path&)>& writable) {
    if (writable(program_dir)) return {program_dir, false};
    if (!user_dir || !make_private_dirs(*user_dir)) return {program_dir, false};
    return {*user_dir, true};
}

std::filesystem::path data_dir() { return USER_DATA_DIR ? *USER_DATA_DIR : program_dir(); }

void set_data_dir(const DataDir& choice) {
    if (choice.per_user)
        USER_DATA_DIR = choice.dir;
    else
        USER_DATA_DIR.reset();
}

void work_in_program_dir_when_portable() {
    // An empty optional also covers the fallback where no per-user folder could be made, so
    // writability is probed again.
    if (USER_DATA_DIR || !dir_is_writable(program_dir())) return;
    std::error_code ec;
    std::filesystem::current_path(program_dir(), ec);
}

void report_data_dir(LogView* text_widget) {
    if (!USER_DATA_DIR) return;
    log_info("[INFO] 程序目录不可写，配置和日志位于：" + path_to_utf8(*USER_DATA_DIR), text_widget);
}
