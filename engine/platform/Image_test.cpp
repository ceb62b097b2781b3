/*
 * Exercises WritePng and LoadPng on real paths: a lossless round trip, the error text for several
 * failures, and what a good write leaves on disk. Both functions put the path first in the error,
 * which most of the failure checks rely on.
 */
#include "engine/platform/Image.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace ih {
namespace {

using ::testing::HasSubstr;

TEST(Png, WritesAndReadsBackExactly) {
  Bitmap img;
  img.width = 3;
  img.height = 2;
  // Every pixel differs, so swapped rows or channels would show. Pixel 5 is {200, 250, 7, 105},
  // and At(2, 1) finds it at byte (1 * 3 + 2) * 4 = 20.
  for (int i = 0; i < 6; ++i) img.rgba.insert(img.rgba.end(), {uint8_t(i * 40), uint8_t(255 - i), 7, uint8_t(100 + i)});
  std::string path = ::testing::TempDir() + "/ih_png_roundtrip.png";
  std::string error;
  ASSERT_TRUE(WritePng(path, img, error)) << error;
  Bitmap back;
  ASSERT_TRUE(LoadPng(path, back, error)) << error;
  EXPECT_EQ(back.width, 3);
  EXPECT_EQ(back.height, 2);
  EXPECT_EQ(back.rgba, img.rgba);
  EXPECT_EQ(back.At(2, 1)[0], 200);  // last pixel, top-down order
}

TEST(Png, ReportsWhatWentWrong) {
  std::string error;
  Bitmap img;
  EXPECT_FALSE(LoadPng("/nonexistent/sprite.png", img, error));
  EXPECT_THAT(error, HasSubstr("/nonexistent/sprite.png: "));

  std::string junk = ::testing::TempDir() + "/ih_not_a_png.png";
  std::ofstream(junk) << "hello";
  EXPECT_FALSE(LoadPng(junk, img, error));
  EXPECT_THAT(error, HasSubstr(junk + ": "));

  img.width = 2;
  img.height = 2;
  // A 2x2 picture needs 16 bytes; 15 is rejected before a file is opened.
  img.rgba.assign(15, 0);
  EXPECT_FALSE(WritePng(::testing::TempDir() + "/x.png", img, error));
  EXPECT_THAT(error, HasSubstr("wrong number of bytes"));
  img.rgba.assign(16, 0);
  EXPECT_FALSE(WritePng("/nonexistent/dir/x.png", img, error));
  EXPECT_THAT(error, HasSubstr("cannot write"));
  // A full disk is a failure too, not a cut-off file reported as written.
  if (std::filesystem::exists("/dev/full")) {
    // The path exists but is no regular file, so WritePng writes to it directly, without a ".part"
    // file.
    EXPECT_FALSE(WritePng("/dev/full", img, error));
    EXPECT_THAT(error, HasSubstr("/dev/full: cannot write file: No space left on device"));
  }
  // A good write leaves the picture and nothing beside it.
  std::string good = ::testing::TempDir() + "/ih_written.png";
  ASSERT_TRUE(WritePng(good, img, error)) << error;
  EXPECT_TRUE(LoadPng(good, img, error)) << error;
  EXPECT_FALSE(std::filesystem::exists(good + ".part"));
}

}  // namespace
}  // namespace ih
