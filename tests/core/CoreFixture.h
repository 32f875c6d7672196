#pragma once
// A small library built from inline symbol text, with drawings whose viewBoxes are written to a
// temporary folder, for tests of the display core.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/Library.h"
#include "platform/core/LibraryLoader.h"
#include "platform/core/Stage.h"

namespace plum::test {

class CoreFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    artDir_ = std::filesystem::temp_directory_path() /
              ("plum-core-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(artDir_);
  }
  void TearDown() override { std::filesystem::remove_all(artDir_); }

  /// Writes a drawing covering `box` ("x y w h") under `name`.
  void art(const std::string& name, const std::string& box) {
    std::ofstream(artDir_ / name) << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" << box
                                  << "\"><rect/></svg>";
  }
  /// Loads symbols; the test fails on any load error.
  void symbols(const std::string& xml) {
    LoadReport report;
    loadSymbolsFromText(library_, "<library>" + xml + "</library>", "test.xml", artDir_, report);
    for (auto& e : report.errors) ADD_FAILURE() << e;
  }

  Library library_;
  std::filesystem::path artDir_;
};

}  // namespace plum::test
