#pragma once
// A fresh, empty directory for one test's saves and files: under $IH_TEST_TMP (the build's scratch
// folder) or the system's temp folder, named after the prefix, the process and the running test, so
// test programs running side by side and the cases of one parameterised test never share one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace ih::testing {

inline std::filesystem::path ScratchDir(const std::string& prefix) {
  namespace fs = std::filesystem;
  std::string name = prefix + "-" + std::to_string(getpid());
  if (const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info())
    name += std::string("-") + info->test_suite_name() + "." + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  const char* base = std::getenv("IH_TEST_TMP");
  fs::path dir = fs::path(base && *base ? base : fs::temp_directory_path().string()) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

}  // namespace ih::testing
