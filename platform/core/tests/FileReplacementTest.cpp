/*
 * Checks the two ways of putting new content under an existing name: moving a finished file over
 * it with replaceFile, and writing bytes with writeFileAtomically. Both answer with an error or
 * nothing, so EXPECT_FALSE means success. The fixture gives each test an empty directory, which
 * also lets tests count the entries to see that no extra file stays behind.
 */
#include "platform/core/FileReplacement.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/core/TemporaryFile.h"

namespace {

// A file that cannot be opened gives an empty text, the same as an empty file.
std::string contentsOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class FileReplacementTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(directory); }
  void TearDown() override { std::filesystem::remove_all(directory); }

  // The process id keeps test programs that run side by side apart. Tests within one process share
  // the name, which is why TearDown deletes the directory.
  const std::filesystem::path directory =
      std::filesystem::temp_directory_path() / ("kb_replace_" + std::to_string(::getpid()));
};

TEST_F(FileReplacementTest, TheDestinationGetsAllOfTheSourceAndTheSourceIsGone) {
  const auto source = directory / "source";
  const auto destination = directory / "destination";
  // The unnamed stream is destroyed at the end of the statement, so its bytes are written out
  // before the replacement starts.
  std::ofstream(source) << "new";
  std::ofstream(destination) << "old";
  EXPECT_FALSE(platform::replaceFile(source, destination));
  EXPECT_EQ(contentsOf(destination), "new");
  EXPECT_FALSE(std::filesystem::exists(source));
}

TEST_F(FileReplacementTest, AnAtomicWriteReplacesTheContentWithAPrivateFile) {
  const auto path = directory / "kept";
  std::ofstream(path) << "old";
  const std::string text = "new";
  EXPECT_FALSE(platform::writeFileAtomically(
      path.string(), std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())));
  EXPECT_EQ(contentsOf(path), "new");
  EXPECT_EQ(std::filesystem::status(path).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // A missing parent directory has to come back as an error.
  EXPECT_TRUE(platform::writeFileAtomically((directory / "missing" / "file").string(), {}));
}

TEST_F(FileReplacementTest, ConcurrentWritersEachLeaveAllOfTheirOwnBytes) {
  const auto path = directory / "shared";
  // The two contents differ in letter and in length, 3 MiB of 'a' against 2 MiB of 'b', so a
  // mixture or a cut-off file equals neither.
  const std::vector<uint8_t> first(3 << 20, 'a');
  const std::vector<uint8_t> second(2 << 20, 'b');
  const auto isOneWriters = [&](const std::string& content) {
    return content == std::string(first.begin(), first.end()) ||
           content == std::string(second.begin(), second.end());
  };
  // Each writer counts this down when its rounds are over, and the reading loop below runs until
  // it reaches zero.
  std::atomic<int> writing{2};
  std::atomic<int> failures{0};
  const auto writer = [&](const std::vector<uint8_t>& bytes) {
    for (int round = 0; round < 12; ++round)
      if (platform::writeFileAtomically(path.string(), bytes)) ++failures;
    --writing;
  };
  std::thread a(writer, std::cref(first));
  std::thread b(writer, std::cref(second));
  int mixed = 0;
  // The file does not exist before the first write is done. Without the exists check, the empty
  // text read then would count as mixed.
  while (writing > 0)
    if (std::filesystem::exists(path) && !isOneWriters(contentsOf(path))) ++mixed;
  a.join();
  b.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(mixed, 0) << "a reader saw bytes of both writers, or part of one";
  EXPECT_TRUE(isOneWriters(contentsOf(path)));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory),
                          std::filesystem::directory_iterator()),
            1)
      << "no staged file is left behind";
}

TEST_F(FileReplacementTest, AFailureLeavesTheDestinationAsItWas) {
  const auto destination = directory / "destination";
  std::ofstream(destination) << "old";
  const auto error = platform::replaceFile(directory / "missing", destination);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->domain(), platform::TemporaryFile::kErrorDomain);
  EXPECT_EQ(contentsOf(destination), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory),
                          std::filesystem::directory_iterator()),
            1);
}

}  // namespace
