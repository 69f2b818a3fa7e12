#include "editor/mozaic_window.h"

#include <vector>

#include "editor/core/mozaic_regions.h"
#include "editor/core/render_state.h"
#include "editor/editor_globals.h"
#include "editor/render_thread.h"

namespace {

// The cursor the mosaic mode shows over the window; the window's class
// cursor would take over at the next mouse move (WM_SETCURSOR).
HCURSOR glMozaicNowCursor = nullptr;
// The blink of the selected region's outline: 10 ms ticks, the phase
// changing every kBlinkTicks.
constexpr int kBlinkTicks = 40;
int glBlinkTick = 0;
bool glBlinkOn = false;

void CursorSet(MozaicCursor c) {
  switch (c) {
    case kMozaicCursorMozaic: glMozaicNowCursor = glhMozaicCursor; break;
    case kMozaicCursorOpen: glMozaicNowCursor = glhHandOpenCursor; break;
    case kMozaicCursorClose: glMozaicNowCursor = glhHandCloseCursor; break;
    default: return;
  }
  SetCursor(glMozaicNowCursor);
}

void Show(HWND hwnd, const MozaicMouse& m) {
  CursorSet(m.cursor);
  if (m.box.Shown())
    MessageBoxA(hwnd, m.box.text.c_str(), m.box.title.c_str(), m.box.topmost ? MB_TOPMOST : MB_OK);
  if (m.hint != nullptr) TitleMessage(hwnd, m.hint, 2);
  if (m.repaint) InvalidateRect(hwnd, nullptr, FALSE);
}

// A GDI region of the runs of a mosaic region.
HRGN GdiRegion(const MozaicRgn& r) {
  const std::vector<MozaicSpan>& spans = r.Spans();
  std::vector<uint8_t> data(sizeof(RGNDATAHEADER) + spans.size() * sizeof(RECT));
  RGNDATA* rd = reinterpret_cast<RGNDATA*>(data.data());
  rd->rdh.dwSize = sizeof(RGNDATAHEADER);
  rd->rdh.iType = RDH_RECTANGLES;
  rd->rdh.nCount = static_cast<DWORD>(spans.size());
  rd->rdh.nRgnSize = static_cast<DWORD>(spans.size() * sizeof(RECT));
  int32_t l, t, rr, b;
  r.Box(&l, &t, &rr, &b);
  rd->rdh.rcBound = {l, t, rr, b};
  RECT* rects = reinterpret_cast<RECT*>(rd->Buffer);
  for (size_t i = 0; i < spans.size(); ++i) rects[i] = {spans[i].x0, spans[i].y, spans[i].x1, spans[i].y + 1};
  return ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), rd);
}

}  // namespace

void MozaicButtonCommand() {
  CursorSet(kMozaicCursorMozaic);
  TitleMessage(glhMainWnd, " ★★★　モザイクをかけたい範囲をドラッグで囲ってください。★★★　", 1);
  MozaicModeOn();
  SairokuPauseCommand();
}

bool MozaicMouseDownWin(HWND hwnd, int x, int y) {
  if (!glMozaicMode) return true;
  SetCapture(hwnd);
  const MozaicMouse m = MozaicButtonDown(x, y);
  Show(hwnd, m);
  return m.ordinaryClick;
}

void MozaicMouseMoveWin(HWND hwnd, int x, int y) {
  if (!glMozaicMode) return;
  Show(hwnd, MozaicMouseMove(x, y));
}

void MozaicMouseUpWin(HWND hwnd) {
  if (!glMozaicMode) return;
  ReleaseCapture();
  Show(hwnd, MozaicButtonUp());
}

bool MozaicRightClick(HWND hwnd, int x, int y) {
  const int32_t hit = MozaicHit(x, y);
  if (hit < 0) return false;
  glMozaicSel = hit;
  // The menu answers here: its item's command number 0 would read as "no
  // choice" to TrackPopupMenu, so it is asked for under a number of its own.
  constexpr UINT kSakujoItem = 1;
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, kSakujoItem, "このモザイクを削除");
  POINT pt = {x, y};
  ClientToScreen(hwnd, &pt);
  const UINT chosen = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, pt.x, pt.y, 0, hwnd, nullptr));
  DestroyMenu(menu);
  if (chosen == kSakujoItem) MozaicSakujoCommand();
  return true;
}

void MozaicSakujoCommand() {
  MozaicDelete();
  InvalidateRect(glhMainWnd, nullptr, FALSE);
}

namespace {

void OutlinePaint(HDC dc, const MozaicRgn& r, HBRUSH brush) {
  if (r.Empty()) return;
  HRGN rgn = GdiRegion(r);
  if (rgn != nullptr) {
    FrameRgn(dc, rgn, brush, 1, 1);
    DeleteObject(rgn);
  }
}

}  // namespace

void MozaicOutlinesPaint(HDC dc) {
  HBRUSH brush = CreateSolidBrush(RGB(255, 0, 128));
  for (const MozaicRgn& r : MozaicRegionsCopy()) OutlinePaint(dc, r, brush);
  DeleteObject(brush);
  MozaicRgn selected;
  if (glBlinkOn && MozaicRegionCopy(glMozaicSel, &selected)) {
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    OutlinePaint(dc, selected, white);
    DeleteObject(white);
  }
}

void MozaicBlinkTick(HWND hwnd) {
  MozaicRgn selected;
  if (!glSairokuChuu || !MozaicRegionCopy(glMozaicSel, &selected)) {
    glBlinkOn = false;
    glBlinkTick = 0;
    return;
  }
  if (++glBlinkTick < kBlinkTicks) return;
  glBlinkTick = 0;
  glBlinkOn = !glBlinkOn;
  InvalidateRect(hwnd, nullptr, FALSE);
}

bool MozaicCursorKeep() {
  if (!glMozaicMode || !glSairokuChuu || glMozaicNowCursor == nullptr) return false;
  POINT pt;
  if (!GetCursorPos(&pt) || !ScreenToClient(glhMainWnd, &pt) || pt.x < 0 || pt.y < 0 || pt.x >= kGamenWidth ||
      pt.y >= kGamenHeight)
    return false;  // over the controls and the time bar: their own cursor
  SetCursor(glMozaicNowCursor);
  return true;
}
