#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "http/http.h"

// What the head of a video host's answer says about the bytes that follow, each check on its
// own so that the download reads as its steps.

// The Content-Type when the answer is a web page or JSON (a block page, a login form, an
// error told in JSON): no video, whatever its status.
std::optional<std::string> page_type(const http::ResponseHead& head);

// Whether the body is encoded (gzip and the like): its bytes are not the video's own bytes.
bool is_encoded(const http::ResponseHead& head);

// What If-Range can carry: a strong ETag (a weak one never matches there), else the date.
std::optional<std::string> validator_of(const http::ResponseHead& head);

// Whether the answer names a validator of another representation than `sent`, the one the
// request carried in If-Range: an entity tag is compared with its ETag, a date with its
// Last-Modified. An answer that names none contradicts nothing.
bool contradicts_validator(const http::ResponseHead& head, std::string_view sent);

// The video's size as a 416 names it ("bytes */N"); nullopt for any other answer.
std::optional<std::uint64_t> unsatisfiable_length(const http::ResponseHead& head);
