// The slideshow panel "NORMAL3" beside the capture range: pictures dropped
// on it pan and zoom slowly and change after "ＳＳ秒数.txt" seconds; the
// capture copies its client area into the spare strip of every frame.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

// The slideshow is attached to the recording (the capture copies the panel).
extern std::atomic<uint8_t> glSSTsukeFlag;
// The panel's window device context, kept from creation to destruction.
extern std::atomic<HDC> glhSSWndDC;

LRESULT CALLBACK SlideShowWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// "スライドショーを付ける"
void SlideShowAttachCommand();
// "スライドショー自動"
void SlideShowAutoCommand();
// While attached, the panel stays beside the capture range when it moves.
void SlideShowFollowRange();
// While attached, a split or the finalisation holds the panel (its timer
// stops; `hide` hides it too) and lets it go on afterwards (`show` shows
// it again). Safe from any thread: the panel does it on its own thread.
void SlideShowHold(bool hide);
void SlideShowGoOn(bool show);
