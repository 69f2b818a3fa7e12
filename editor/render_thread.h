// The render's Win32 side: its thread, the pause, resume and stop buttons,
// the pause points, the window's copy of the frames, the codec record.
#pragma once

#include <windows.h>

#include <mutex>

#include "editor/core/render_handover.h"

// The render's sound buffer, allocated at the window's creation or else at
// the next render; false when there is no memory for it.
bool SairokuSoundBufferReady();
// Starts the render thread from glSairokuStart (glSairokuKind as set).
void SairokuStart();
// Posted to the main window by the render thread as its last act, once
// glSairokuChuu is 0 again.
constexpr UINT kWmSairokuEnded = WM_APP + 20;
// The window is asked to close while a render runs: the render still writes
// its files, so the close waits for the thread's end.
void SairokuCloseLater();
// On kWmSairokuEnded: true once if a close waits for it.
bool SairokuCloseDue();
// The buttons of a running render and the pause-point buttons.
void SairokuPauseCommand();
// No render runs (any more): its buttons hidden, its pause and stop flags
// cleared. Also on kWmSairokuEnded, after a stop question the render's end
// overtook.
void SairokuButtonsIdle();
void SairokuResumeCommand();
void SairokuStopCommand();
void TeishiKukanShiteiCommand();
void TeishiKukanKaijoCommand();
// "効果をつけて全てを再生　(&A)" and "再生する長さ(&L)".
void KoukaSaiseiCommand();
void SaiseiNagasaCommand();
// The render codec's choice ("圧縮設定(&C)"): again while "DIB " is chosen.
void SairokuCodecChoose();
// While a render runs the preview corner shows the render's frames.
void SairokuFramePaint(HDC dc);

// An action of the window during a render (docs/editor-render.md has the
// table): refused with a box that says why and when it works again, or
// allowed. An allowed action holds the tables and decoders handed over by
// the paused render (render_handover.h) until the turn ends. Without a
// render every action is allowed and nothing is held.
class SairokuWindowTurn {
public:
    explicit SairokuWindowTurn(SairokuAction action);
    bool Allowed() const { return allowed_; }

private:
    std::unique_lock<std::mutex> lock_;
    bool allowed_ = true;
};
// The same check for an action that needs no hand-over: false after the box.
bool SairokuActionAllowed(SairokuAction action);
