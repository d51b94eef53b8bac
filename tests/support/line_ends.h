#pragma once

#include <gtest/gtest.h>

#include <string>

// Text the program wrote into a file with the platform's line ends, with one "\n" for each
// line end. On Windows every line end must be "\r\n": a bare "\n" fails the test.
inline std::string lf_text(const std::string& text) {
#ifdef _WIN32
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) ADD_FAILURE() << "line end without \\r at byte " << i;
        out += text[i];
    }
    return out;
#else
    return text;
#endif
}
