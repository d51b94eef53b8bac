#include "system/console.h"

#include <csignal>

void prepare_console() {
    // A reader that goes away (`| head -1`) must not end the crawl: writes to standard output
    // then fail quietly, and the log file keeps every line.
    std::signal(SIGPIPE, SIG_IGN);
}

void restore_console() {}

std::vector<std::string> command_line_utf8(int argc, char** argv) {
    std::vector<std::string> words;
    for (int i = 0; i < argc; ++i) words.emplace_back(argv[i]);
    return words;
}
