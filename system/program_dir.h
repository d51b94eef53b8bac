#pragma once

#include <filesystem>

// PROGRAM_DIR: the folder that holds the running executable. config.yaml is read from it and
// the run's log file is written into it wherever it can be written (see system/data_dir.h for
// the per-user folder that stands in for it otherwise). Fixed once at start.
const std::filesystem::path& program_dir();
void set_program_dir(std::filesystem::path dir);

// The folder of the running executable, asked of the operating system (so that a program
// started by a bare name found through PATH still finds its own folder); `argv0` is the
// fallback when the system cannot tell.
std::filesystem::path locate_program_dir(const char* argv0);

// The running executable itself, asked of the operating system in the same way (what the
// start-up entry starts); `argv0` made absolute when the system cannot tell.
std::filesystem::path locate_program(const char* argv0);
