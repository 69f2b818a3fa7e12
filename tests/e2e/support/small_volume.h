// A small volume for the tests of a full disk: a tmpfs of a given size
// mounted for the test's life (root, as the e2e tests run).
#pragma once

#include <string>

namespace vemtra_e2e {

class SmallVolume {
 public:
  // Mounts a tmpfs of `bytes` bytes at `path` (created if missing).
  SmallVolume(std::string path, long long bytes);
  ~SmallVolume();
  SmallVolume(const SmallVolume&) = delete;
  SmallVolume& operator=(const SmallVolume&) = delete;

  // Gives the mounted volume `bytes` bytes in all, keeping its files.
  bool Grow(long long bytes);
  bool mounted() const { return mounted_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  bool mounted_ = false;
};

// The bytes of every file below `path`.
long long FolderBytes(const std::string& path);

}  // namespace vemtra_e2e
