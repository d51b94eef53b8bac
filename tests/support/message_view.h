#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runlog/log_view.h"

// A log view that keeps each line's message without its time stamp, and each progress line
// as "progress <line>", in the order they came.
struct MessageView : LogView {
    std::vector<std::string> messages;
    void append_line(std::string line) override {
        const auto space = line.find("] ");
        messages.push_back(space == std::string::npos ? line : line.substr(space + 2));
    }
    void show_progress(std::uint64_t, std::string line) override { messages.push_back("progress " + line); }
};
