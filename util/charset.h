#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

// Turns text in a named character set into UTF-8 with the platform's converter (iconv: glibc's,
// or GNU libiconv on Windows). Names are matched in any letter case, as the IANA registry
// writes them or as the converter knows them (GBK, GB18030, Big5, Shift_JIS, EUC-KR,
// windows-1252, ISO-8859-15, UTF-16LE, ...); "latin-1" stands for ISO-8859-1.
//
// UTF-16 and UTF-32 without an order in the name take it from a byte-order mark; without
// one, from the first character when that is ASCII (the zero bytes show the order), else big
// endian. A byte-order mark is never part of the result.
struct CharsetFailure {
    enum class Kind {
        UnknownName,   // no converter knows the name
        InvalidBytes,  // `offset` is where the first byte that does not belong to the set starts
        TooLong,       // the UTF-8 text would be longer than `max_size`
    };
    Kind kind;
    std::size_t offset = 0;
};

[[nodiscard]] std::variant<std::string, CharsetFailure> decode_to_utf8(std::string_view bytes,
                                                                       std::string_view charset,
                                                                       std::size_t max_size);
