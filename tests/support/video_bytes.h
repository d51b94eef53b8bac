#pragma once

#include <cstddef>
#include <string>

// The bytes fake_service.video_bytes(size, seed) serves; serve_scenario seeds each video with
// the length of its name.
inline std::string video_bytes(std::size_t size, int seed) {
    std::string block(65536, '\0');
    for (int i = 0; i < 65536; ++i) block[i] = static_cast<char>((i * 131 + seed * 17 + (i >> 8) * 7) & 0xFF);
    std::string out;
    while (out.size() < size) out += block;
    out.resize(size);
    return out;
}
