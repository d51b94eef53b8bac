#pragma once

#include <string>

// What --version prints: the program's name and version on the first line, then one line
// for each library whose version matters in a bug report (libcurl with its TLS library,
// SQLite, and Qt where the window is built in).
[[nodiscard]] std::string version_text();
