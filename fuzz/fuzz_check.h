#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

// A promise of the routine under test. A broken one stops the run, so that libFuzzer keeps
// the input that broke it as a finding.
inline void require(bool ok, const char* promise) {
    if (ok) return;
    std::fprintf(stderr, "promise broken: %s\n", promise);
    std::abort();
}

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Splits the input at the first NUL byte: the fuzzer finds the separator on its own and
// moves it around, so both parts get explored.
inline std::pair<std::string_view, std::string_view> split_at_nul(std::string_view input) {
    const size_t at = input.find('\0');
    if (at == std::string_view::npos) return {input, {}};
    return {input.substr(0, at), input.substr(at + 1)};
}
