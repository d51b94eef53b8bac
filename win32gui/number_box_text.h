#pragma once

#include <optional>
#include <string>
#include <string_view>

// The texts of the 设置 dialog's number boxes, which are edits that take what is typed: the
// value a text holds, the text a value is shown as, and a press of the arrows.

// A number of seconds as typed: white space at both ends is ignored, then ASCII digits with
// at most one '.' among or after them ("2", "1.5", ".5", "3."). No sign, no exponent.
[[nodiscard]] std::optional<double> read_decimal(std::string_view text);

// The shortest text that reads back as `value`: "2", "1.5", "0.25".
[[nodiscard]] std::string decimal_text(double value);

// The box's value after `steps` presses of the arrows (negative: down) from `text`: to the
// next multiple of `step` in that direction, held within `least` and `most`. A text that holds
// no number counts as `least`.
[[nodiscard]] double stepped_decimal(std::string_view text, int steps, double step, double least, double most);

// A whole number as typed, for a box whose values are all small: white space at both ends
// ignored, an optional sign, digits. A text that is no whole number gives -1, and one past the
// range of int the nearest end of it, so that the value's own check says what is wrong.
[[nodiscard]] int read_count(std::string_view text);
