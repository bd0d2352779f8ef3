// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <memory>

#include "support/save_file_fixture.h"

namespace fs = std::filesystem;

namespace quorvane::save {
namespace {

// Fixed numbers pin the layout of the file, so a change to an offset formula fails here even if
// the patch and the read-back still agree with each other.
TEST(SaveLayout, OffsetsAndLittleEndianCash) {
  EXPECT_EQ(cashOffset(3), 116'626u);
  EXPECT_EQ(fieldStatusOffset(2, 5), 113'023u);
  // The last tech of player 27 still lies inside the 208,000 bytes of the image.
  EXPECT_EQ(techStatusOffset(27, 203), 207'130u);
  EXPECT_EQ(kPlayerCountOffset, 0x1AA0Cu);

  auto image = std::make_unique<SaveImage>();
  // The low byte comes first: 64000 is 0xFA00 and gives 00 FA. The 0 follows 64000, so it passes
  // only if both bytes are really written, and 65535 is the largest amount two bytes hold.
  const std::pair<std::uint16_t, std::pair<int, int>> cases[] = {
      {100, {0x64, 0x00}}, {64000, {0x00, 0xFA}}, {0, {0x00, 0x00}}, {65535, {0xFF, 0xFF}}};
  for (const auto& [value, bytes] : cases) {
    setCash(*image, 3, value);
    EXPECT_EQ((*image)[116'626], bytes.first) << value;
    EXPECT_EQ((*image)[116'627], bytes.second) << value;
  }
}

TEST(SaveSlots, SlotNamesSaveFileInTheGameFolder) {
  for (int slot = 1; slot <= 10; ++slot) {
    EXPECT_EQ(savePath(slot, ".."), fs::path("..") / ("save" + std::to_string(slot) + ".gam"));
  }
  EXPECT_EQ(savePath(10, "..")->filename(), "save10.gam");  // "Auto Save"
  // Outside slots 1 to 10 the result is empty, which readSave then reports as code 102.
  EXPECT_FALSE(savePath(0, ".."));
  EXPECT_FALSE(savePath(11, ".."));
}

TEST_F(SaveFileTest, ReadFillsTheImageAndWriteBringsItBackByteForByte) {
  const auto bytes = makeSave(3);
  writeBytes(dir / "save1.gam", bytes);
  SaveFile save = SaveFile::openAndRead(dir / "save1.gam", *image);
  EXPECT_TRUE(std::equal(image->begin(), image->end(), bytes.begin()));
  EXPECT_TRUE(save.write(*image).warnings.empty());
  EXPECT_EQ(readBytes(dir / "save1.gam"), bytes);
  // The write may leave nothing behind in the folder but the save.
  EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"save1.gam"});
}

// Each refusal comes at once: a reader that blocked on a FIFO would be killed at the limit.
TEST_F(SaveFileTest, ReadFailuresGiveTheirCodeAtOnceAndChangeNothing) {
  const auto shortSave = std::vector<std::uint8_t>(kSaveImageSize - 1, 0x5A);
  writeBytes(dir / "short.gam", shortSave);
  writeBytes(dir / "empty.gam", {});
  writeBytes(dir / "readonly.gam", makeSave(1));
  ::chmod((dir / "readonly.gam").c_str(), 0444);
  fs::create_directory(dir / "folder.gam");
  ASSERT_EQ(::mkfifo((dir / "fifo.gam").c_str(), 0666), 0);
  // The target is relative to the link's own folder, so it finds the FIFO in the test folder.
  fs::create_symlink("fifo.gam", dir / "link-to-fifo.gam");
  // Reading /dev/zero never comes to an end, so a device has to be refused by its kind and not by
  // its length.
  fs::create_symlink("/dev/zero", dir / "device.gam");
  const struct {
    const char* name;
    std::optional<fs::path> path;
    int code;
    // Tells whether a read-only open must fail with the same code. It is false for the file
    // without write permission, which can still be read for show. Root could open that file for
    // writing, so the code 5 there has to hold for root too.
    bool alsoForShow;
  } cases[] = {
      {"no slot chosen", std::nullopt, 102, true},
      {"missing file", dir / "save2.gam", 2, true},
      {"missing folder", dir / "gone" / "save2.gam", 3, true},
      {"207,999 bytes", dir / "short.gam", 100, true},
      {"empty file", dir / "empty.gam", 100, true},
      {"a folder in place of the save", dir / "folder.gam", 5, true},
      {"a FIFO", dir / "fifo.gam", 5, true},
      {"a FIFO through a link", dir / "link-to-fifo.gam", 5, true},
      {"a device through a link", dir / "device.gam", 5, true},
      {"no write permission for anyone, whoever runs the tests", dir / "readonly.gam", 5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The code travels back as the child's exit status, which has only eight bits. The codes here,
    // up to 102, fit. The child works on its own copy of the image, so the cases do not affect
    // each other.
    EXPECT_EQ(testing::runInChild([&] { return ioErrorCodeOf([&] { readSave(c.path, *image); }); }),
              c.code);
    if (c.alsoForShow) {
      EXPECT_EQ(testing::runInChild(
                    [&] { return ioErrorCodeOf([&] { readSaveReadOnly(c.path, *image); }); }),
                c.code);
    }
  }
  // No refused read may have changed, lengthened or created a file, save2.gam included.
  EXPECT_EQ(readBytes(dir / "short.gam"), shortSave);
  EXPECT_TRUE(readBytes(dir / "empty.gam").empty());
  EXPECT_EQ(readBytes(dir / "readonly.gam"), makeSave(1));
  EXPECT_EQ(folderEntries(dir.path()),
            (std::vector<std::string>{"device.gam", "empty.gam", "fifo.gam", "folder.gam",
                                      "link-to-fifo.gam", "readonly.gam", "short.gam"}));
}

TEST_F(SaveFileTest, LongerSaveIsAcceptedAndKeepsItsTail) {
  auto bytes = makeSave(2);
  // The pattern repeats every 251 bytes, which does not line up with blocks of a power of two, so
  // a block that was moved or repeated in the tail would show.
  for (int i = 0; i < 70'000; ++i) bytes.push_back(static_cast<std::uint8_t>(i % 251));
  writeBytes(dir / "save1.gam", bytes);
  SaveFile save = SaveFile::openAndRead(dir / "save1.gam", *image);
  EXPECT_TRUE(std::equal(image->begin(), image->end(), bytes.begin()));
  (*image)[0] ^= 0xFF;
  save.write(*image);
  // The same flip in the expected bytes: byte 0 is the only difference allowed in the file, and
  // the tail must survive the write.
  bytes[0] ^= 0xFF;
  EXPECT_EQ(readBytes(dir / "save1.gam"), bytes);
}

TEST_F(SaveFileTest, ReadStepFailuresReleaseTheFile) {
  writeBytes(dir / "save1.gam", makeSave(1));
  for (FileStep step : {FileStep::Open, FileStep::Stat, FileStep::Lock, FileStep::Read}) {
    // The hook makes the chosen step fail with EIO and lets the others pass by returning 0.
    fault::setHook([&](FileStep s) { return s == step ? EIO : 0; });
    // EIO comes out as 1117, too large for an exit status, so this read runs in the test's own
    // process. EXPECT goes on after a mismatch, so the hook is still removed.
    EXPECT_EQ(ioErrorCodeOf([&] { readSave(dir / "save1.gam", *image); }), 1117);
    fault::setHook(nullptr);
    // Not left locked: the next read goes through.
    EXPECT_EQ(ioErrorCodeOf([&] { readSave(dir / "save1.gam", *image); }), 0);
  }
}

}  // namespace
}  // namespace quorvane::save
