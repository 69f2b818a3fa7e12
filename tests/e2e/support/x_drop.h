// Drops of files made the way a file manager makes them: as an X
// drag-and-drop source (XDND), which Wine turns into WM_DROPFILES for the
// window under the point when it accepts files.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace vemtra_e2e {

class XdndSource {
 public:
  explicit XdndSource(const std::string& display);
  ~XdndSource();
  XdndSource(const XdndSource&) = delete;
  XdndSource& operator=(const XdndSource&) = delete;

  // Drops `paths` (Linux paths) at screen point (x, y). Throws E2eError
  // when no window there takes part, refuses, or does not finish.
  void Drop(int x, int y, const std::vector<std::string>& paths);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vemtra_e2e
