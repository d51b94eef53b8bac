/*
 * Holds one folder for the whole process, empty until set_program_dir stores it.
 */
#include "system/program_dir.h"

namespace {
std::filesystem::path PROGRAM_DIR;
}

const std::filesystem::path& program_dir() { return PROGRAM_DIR; }
void set_program_dir(std::filesystem::path dir) { PROGRAM_DIR = std::move(dir); }
