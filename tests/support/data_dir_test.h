// A fresh data directory for each test, made the data directory of the run.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "platform/errors.h"
#include "support/temp_dir.h"

namespace vendrax::test {

class DataDirTest : public ::testing::Test {
 protected:
  void SetUp() override { setDataDirectory(dir.path()); }
  void TearDown() override {
    setDataDirectory(".");
    setFileFaultHook(nullptr);
  }

  // The names actually in the directory, sorted.
  std::vector<std::string> realNames() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir dir;
};

}  // namespace vendrax::test
