/*
 * Makes the test program act as the file manager's side of an X drag-and-drop, so the program
 * under test receives dropped files. XdndSource hides an Impl that opens the display and makes a
 * 1×1 window to act as the drag source. Drop finds the XDND-aware window under the point and sends
 * it Enter and Position. It waits for a Status, then sends Drop and waits for Finished. Every wait
 * goes through Pump, which also answers the target's requests for the file list.
 */
#include "x_drop.h"

#include <unistd.h>

#include <cctype>
#include <chrono>
#include <functional>

#include "e2e_error.h"

// After the other headers: Xlib defines macros (None, Bool, Status) that
// would clash with them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace vemtra_e2e {

namespace {

std::string FileUri(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri;
}

// An XDND source that drops `paths` (Linux paths) at screen point (x, y).
}  // namespace

struct XdndSource::Impl {
  explicit Impl(const std::string& display) {
    dpy_ = XOpenDisplay(display.c_str());
    if (dpy_ == nullptr) throw E2eError("cannot open X display " + display);
    root_ = DefaultRootWindow(dpy_);
    src_ = XCreateSimpleWindow(dpy_, root_, 0, 0, 1, 1, 0, 0, 0);
  }
  ~Impl() {
    XDestroyWindow(dpy_, src_);
    XCloseDisplay(dpy_);
  }

  void Drop(int x, int y, const std::vector<std::string>& paths) {
    data_.clear();
    // Each URI ends in CRLF, as a text/uri-list needs. The list is filled before the selection is
    // claimed, because the target may ask for it during the very first Pump.
    for (const std::string& p : paths) data_ += FileUri(p) + "\r\n";
    XSetSelectionOwner(dpy_, Atom_("XdndSelection"), src_, CurrentTime);
    const Window target = TargetAt(x, y);

    // 5 in the top byte of l1 is the XDND protocol version. Its clear low bit means the types are
    // listed in l2..l4, here only text/uri-list.
    Send(target, "XdndEnter", static_cast<long>(src_), 5L << 24, static_cast<long>(Atom_("text/uri-list")), 0, 0);
    Pump(300, nullptr);  // Wine fetches the data right at the enter
    // The point is packed with x in the high 16 bits and y in the low 16 bits. For example, (300,
    // 200) becomes 300 << 16 | 200 = 19661000.
    Send(target, "XdndPosition", static_cast<long>(src_), 0, (static_cast<long>(x) << 16) | y, CurrentTime,
         static_cast<long>(Atom_("XdndActionCopy")));
    bool accepted = false;
    const bool answered = Pump(5000, [&](const XEvent& e) {
      if (e.type != ClientMessage || e.xclient.message_type != Atom_("XdndStatus")) return false;
      // Bit 0 of the status's second field tells whether the target accepts the drop.
      accepted = (e.xclient.data.l[1] & 1) != 0;
      return true;
    });
    if (!answered || !accepted) {
      // Leave ends the drag on the target's side before the error is thrown.
      Send(target, "XdndLeave", static_cast<long>(src_), 0, 0, 0, 0);
      throw E2eError(answered ? "the window under the point refuses the drop" : "no XdndStatus from the target");
    }
    Send(target, "XdndDrop", static_cast<long>(src_), 0, CurrentTime, 0, 0);
    if (!Pump(5000, [&](const XEvent& e) {
          return e.type == ClientMessage && e.xclient.message_type == Atom_("XdndFinished");
        })) {
      throw E2eError("no XdndFinished from the target");
    }
  }

  Atom Atom_(const char* name) { return XInternAtom(dpy_, name, False); }

  // The top-level window at the point that takes part in XDND.
  Window TargetAt(int x, int y) {
    // Descends from the root at most 8 levels and returns the first window on the way that carries
    // an XdndAware property. Reading one item is enough to learn whether the property exists.
    Window parent = root_;
    for (int depth = 0; depth < 8; ++depth) {
      int tx = 0, ty = 0;
      Window child = 0;
      XTranslateCoordinates(dpy_, root_, parent, x, y, &tx, &ty, &child);
      if (child == 0) break;
      Atom type = 0;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* prop = nullptr;
      XGetWindowProperty(dpy_, child, Atom_("XdndAware"), 0, 1, False, AnyPropertyType, &type, &format, &items, &after,
                         &prop);
      if (prop != nullptr) XFree(prop);
      if (items > 0) return child;
      parent = child;
    }
    throw E2eError("no XDND-aware window at " + std::to_string(x) + "," + std::to_string(y));
  }

  void Send(Window target, const char* type, long l0, long l1, long l2, long l3, long l4) {
    XEvent ev = {};
    ev.xclient.type = ClientMessage;
    ev.xclient.display = dpy_;
    ev.xclient.window = target;
    ev.xclient.message_type = Atom_(type);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = l0;
    ev.xclient.data.l[1] = l1;
    ev.xclient.data.l[2] = l2;
    ev.xclient.data.l[3] = l3;
    ev.xclient.data.l[4] = l4;
    XSendEvent(dpy_, target, False, NoEventMask, &ev);
    XFlush(dpy_);
  }

  void AnswerSelection(const XSelectionRequestEvent& r) {
    XEvent reply = {};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = r.display;
    reply.xselection.requestor = r.requestor;
    reply.xselection.selection = r.selection;
    reply.xselection.target = r.target;
    reply.xselection.time = r.time;
    // Any target other than text/uri-list, or a request with no property, gets None, which refuses
    // it.
    reply.xselection.property = None;
    if (r.target == Atom_("text/uri-list") && r.property != None) {
      XChangeProperty(dpy_, r.requestor, r.property, r.target, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(data_.data()), static_cast<int>(data_.size()));
      reply.xselection.property = r.property;
    }
    XSendEvent(dpy_, r.requestor, False, NoEventMask, &reply);
    XFlush(dpy_);
  }

  // Handles events for `ms` milliseconds or until `done` accepts one.
  bool Pump(int ms, const std::function<bool(const XEvent&)>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      while (XPending(dpy_) > 0) {
        XEvent e;
        XNextEvent(dpy_, &e);
        // Selection requests are answered in every Pump, including while waiting for a status or
        // for Finished. Otherwise a target fetching the data would never reply.
        if (e.type == SelectionRequest) {
          AnswerSelection(e.xselectionrequest);
        } else if (done && done(e)) {
          return true;
        }
      }
      usleep(5000);
    }
    return false;
  }

  Display* dpy_ = nullptr;
  Window root_ = 0;
  Window src_ = 0;
  std::string data_;
};


XdndSource::XdndSource(const std::string& display) : impl_(std::make_unique<Impl>(display)) {}
XdndSource::~XdndSource() = default;
void XdndSource::Drop(int x, int y, const std::vector<std::string>& paths) { impl_->Drop(x, y, paths); }

}  // namespace vemtra_e2e
