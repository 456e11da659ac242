// A program that uses its private temporary directory the ways a program may at exit, and prints
// the directory: a temporary file held by a static object that outlives the exit handlers,
// another closed but never deleted, and a forked child that exits normally.
// Exits with 3 when the directory was gone while the static object still held its file, 4 when
// the child's exit took it away from this process.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/core/TemporaryFile.h"

namespace {

struct LateHolder {
  std::shared_ptr<platform::TemporaryFile> file;
  ~LateHolder() {
    if (file && !std::filesystem::exists(file->path())) ::_exit(3);
  }
};

}  // namespace

int main() {
  // Made before the directory, so that it goes after the directory's exit handler has run.
  static LateHolder holder;
  holder.file = platform::TemporaryFile::create("held_");
  if (!holder.file || !platform::TemporaryFile::create("left_")) return 1;
  const auto directory = *platform::TemporaryFile::privateDirectory();

  const pid_t child = ::fork();
  if (child < 0) return 1;
  if (child == 0) std::exit(0);
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 1;
  if (!std::filesystem::exists(directory)) ::_exit(4);

  std::printf("%s\n", directory.c_str());
  return 0;
}
