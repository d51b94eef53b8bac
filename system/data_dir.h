#pragma once

#include <filesystem>
#include <functional>
#include <optional>

class LogView;

// DATA_DIR: the folder that holds config.yaml and the run's log files. It is the program
// directory wherever that folder can be written, so a program unpacked into a folder of its
// own keeps everything beside itself. An installed program (in /usr/bin, under Program
// Files) cannot write there and uses a per-user folder instead. Fixed once at start, right
// after PROGRAM_DIR, and never changed afterwards.

struct DataDir {
    std::filesystem::path dir;
    bool per_user = false;  // the program directory could not be written
};

// The choice, with the platform's answers passed in so that it can be tried as any user:
// the program directory when `writable` says so; otherwise `user_dir`, created (readable by
// its owner only, since config.yaml holds a session cookie) when missing. When there is no
// per-user folder or it cannot be made, the program directory stays, and the run reports what
// it cannot write there as it always has.
[[nodiscard]] DataDir choose_data_dir(const std::filesystem::path& program_dir,
                                      const std::optional<std::filesystem::path>& user_dir,
                                      const std::function<bool(const std::filesystem::path&)>& writable);

// This platform's per-user folder for the program: $XDG_CONFIG_HOME/kuaishou-dl (the variable
// counts only when it holds an absolute path; else ~/.config/kuaishou-dl), on macOS
// ~/Library/Application Support/kuaishou-dl, on Windows %APPDATA%\kuaishou-dl. Nothing when
// the platform names no such folder.
std::optional<std::filesystem::path> user_data_dir();

// Whether a new file can be made in `dir`. Tried for real, because permission bits do not
// tell (access control lists, read-only mounts, an administrator's rights), and without
// leaving anything behind in the folder.
bool dir_is_writable(const std::filesystem::path& dir);

// DATA_DIR in force: the per-user folder when set_data_dir chose it, else the program
// directory (also before set_data_dir is called).
std::filesystem::path data_dir();
void set_data_dir(const DataDir& choice);

// Makes the program directory the working folder when the program keeps its files there and
// can write there (an unpacked folder), and changes nothing otherwise. For a start by the
// system's start-up entry, which begins wherever the system pleases (Windows' Run entries in
// its own system folder): the program then works where a double click starts it, so that a
// relative save folder names the same folder.
void work_in_program_dir_when_portable();

// Logs "[INFO] 程序目录不可写，配置和日志位于：{dir}" when the per-user folder is in use, and
// nothing otherwise, so that a run beside the program logs exactly the lines it always did.
// Called at the start of a command-line crawl and once the window has been built.
void report_data_dir(LogView* text_widget);
