// An X drag-and-drop (XDND) source: drops files on the window under a
// screen point the way a file manager does; Wine turns the drop into
// WM_DROPFILES for a window that accepts files.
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

  // Drops `paths` (Linux paths) at screen point (x, y); throws E2eError
  // when the window there refuses or does not answer.
  void Drop(int x, int y, const std::vector<std::string>& paths);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vemtra_e2e
