/*
 * Mounts a size-limited tmpfs on a folder for the object's lifetime through mount(2). Grow
 * remounts it with MS_REMOUNT to change the size while its files stay. The destructor detaches the
 * mount and deletes the folder.
 */
#include "small_volume.h"

#include <sys/mount.h>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace vemtra_e2e {

namespace {

bool MountTmpfs(const std::string& path, long long bytes, unsigned long flags) {
  return ::mount("tmpfs", path.c_str(), "tmpfs", flags, ("size=" + std::to_string(bytes)).c_str()) == 0;
}

}  // namespace

SmallVolume::SmallVolume(std::string path, long long bytes) : path_(std::move(path)) {
  fs::create_directories(path_);
  // A failed mount, e.g. when not running as root, throws nothing; mounted() reports it, and Grow
  // then returns false.
  mounted_ = MountTmpfs(path_, bytes, 0);
}

SmallVolume::~SmallVolume() {
  // MNT_DETACH unmounts even while files on the volume are still open.
  if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  std::error_code ec;
  fs::remove_all(path_, ec);
}

bool SmallVolume::Grow(long long bytes) { return mounted_ && MountTmpfs(path_, bytes, MS_REMOUNT); }

long long FolderBytes(const std::string& path) {
  long long sum = 0;
  for (const auto& e : fs::recursive_directory_iterator(path))
    if (e.is_regular_file()) sum += static_cast<long long>(e.file_size());
  return sum;
}

}  // namespace vemtra_e2e
