#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "system/data_dir.h"
#include "system/program_dir.h"
#include "tests/support/temp_dir.h"

// A test whose program folder, where config.yaml is read and written, is a fresh folder of
// its own; the folders in force before come back at its end.
class InProgramFolder : public ::testing::Test {
protected:
    void SetUp() override {
        before_ = program_dir();
        set_program_dir(dir.path());
        set_data_dir({dir.path(), false});
    }
    void TearDown() override {
        set_program_dir(before_);
        set_data_dir({before_, false});
    }
    TempDir dir;

private:
    std::filesystem::path before_;
};
