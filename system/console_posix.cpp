#include "system/console.h"

void prepare_console() {}

void restore_console() {}

std::vector<std::string> command_line_utf8(int argc, char** argv) {
    std::vector<std::string> words;
    for (int i = 0; i < argc; ++i) words.emplace_back(argv[i]);
    return words;
}
