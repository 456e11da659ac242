#include "platform/core/FileReplacement.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/TemporaryFile.h"

namespace {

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

  const std::filesystem::path directory =
      std::filesystem::temp_directory_path() / ("kb_replace_" + std::to_string(::getpid()));
};

TEST_F(FileReplacementTest, TheDestinationGetsAllOfTheSourceAndTheSourceIsGone) {
  const auto source = directory / "source";
  const auto destination = directory / "destination";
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
  EXPECT_FALSE(std::filesystem::exists(path.string() + ".partial"));
  EXPECT_TRUE(platform::writeFileAtomically((directory / "missing" / "file").string(), {}));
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
