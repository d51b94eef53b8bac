#pragma once

#include <string>

struct PathResult {
    bool ok = false;
    std::string message;
};

// Offers to add PROGRAM_DIR to the user's PATH: asks on the console (when `prompt_user`),
// then writes the user's environment (the registry on Windows, ~/.bashrc or ~/.zshrc
// elsewhere). Never throws for an ordinary failure; the message says what happened.
PathResult auto_add_to_path(bool prompt_user);

PathResult add_to_path_windows(const std::string& dir_path);
PathResult add_to_path_linux_mac(const std::string& dir_path);
