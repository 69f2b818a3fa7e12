// The writer thread of one output file: takes the accepted pictures out of
// the ring in batches, turns each into 0, 1 or more frames so that the
// video follows the sound clock, and writes them to the file's stream.
#include <windows.h>

#include <algorithm>

#include "common/avi/avi_stream_info.h"
#include "common/win/program.h"
#include "common/win/trace.h"
#include "recorder/capture_ring.h"
#include "recorder/capture_state.h"
#include "recorder/capture_tick.h"
#include "recorder/core/batch_plan.h"
#include "recorder/core/capture_rules.h"
#include "recorder/core/smooth_blend.h"
#include "recorder/core/writer_pace.h"
#include "recorder/disk_reserve.h"
#include "recorder/recorder_globals.h"
#include "recorder/recording_control.h"
#include "recorder/recording_record.h"

namespace {

constexpr int kBusyFaceRectH = 20;

// Only the first overflow gets past the exchange, because it returns the old value, so once
// glOverflowStop is 1 every later call returns at once. The message box then blocks this writer
// thread until the user answers it.
void OverflowStop()
{
    if (glOverflowStop.exchange(1)) {
        return;
    }
    // The stop goes first so that the recording made so far is finalised
    // while the message waits for the user.
    PostMessageA(glhMainWnd, WM_COMMAND, MAKEWPARAM(kIdStop, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(glhMainWnd, kIdStop)));
    MessageBoxA(glhMainWnd,
                "撮影能力の限界に達しましたので停止しました。\r\n撮影範囲を狭くする、コマ数を減らす、圧縮設定を変える（低bpsにするなど）、なめらかモード(他の設定メニュー)を無効にするなどしてください。",
                "<(;_ _)>", MB_TOPMOST);
}

// Repaints only the busy face: a rectangle at glBusyFaceX/glBusyFaceY, glBusyFaceW wide and
// kBusyFaceRectH (20) high, the same height MainWndPaint copies the face with. FALSE leaves the
// background unerased, since the paint copies the whole off-screen picture over it.
void BusyFaceInvalidate()
{
    RECT r = {glBusyFaceX, glBusyFaceY, glBusyFaceX + glBusyFaceW, glBusyFaceY + kBusyFaceRectH};
    InvalidateRect(glhMainWnd, &r, FALSE);
}

// Writes one frame; false when nothing more may be written to the file
// (a failed write asks the tick for a split; the frame is not counted).
// A file past its split size asks for the split and goes on taking frames
// until then.
bool FrameWrite(int file, const uint8_t* pixels)
{
    vemtra::codec::CompressedVideoStream* stream = glFileStream[file].get();
    if (stream == nullptr || !FrameWriteOpen(glSplitRequest != 0, glFileBytes)) {
        return false;
    }
    int64_t bytes = 0;
    // The key-frame counter advances only after a successful write, so a failed frame does not use
    // up a key-frame turn.
    const uint32_t flags = KeyFrameDue(glKeyCount) ? vemtra::avi::kAviIfKeyFrame : 0;
    // Frames go in at index glFileWritten[file], which grows by one per written frame, so the
    // stream's frame positions stay consecutive.
    if (!stream->Write(glFileWritten[file], pixels, flags, &bytes)) {
        DebugTrace("●AVIStreamWrite 失敗", file, glFileWritten[file]);
        DiskReserveFree();
        glSplitRequest = 1;
        return false;
    }
    glKeyCount = KeyCountNext(glKeyCount);
    glFileWritten[file] += 1;
    glFileBytes += bytes;
    if (FileBytesSplitDue(glFileBytes)) {
        glSplitRequest = 1;
    }
    return true;
}

// param carries the file number as an integer, and FrameWriterStart passes glFileNum. File 0 is
// handled apart: it gets its own threshold calculation, never calls OverflowStop, and stops
// writing as soon as a flush begins.
DWORD WINAPI FrameWriterThread(LPVOID param)
{
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL);
    const int file = static_cast<int>(reinterpret_cast<INT_PTR>(param));
    const int bmpSuu = glBMPSuu;
    const bool realFile = file > 0;
    int32_t threshold = TamattaJoukenCal(bmpSuu, glTiming, !realFile);
    DebugTrace(kTamattaJoukenTrace, threshold);
    int32_t batchStart = 0;
    const uint8_t* table = glAlphaBlendBBTableC.view;
    uint32_t pass = 0;
    DWORD batchMs = timeGetTime();  // when the last batch was planned

    for (;;) {
        if (glFileClosed[file] == 1) {
            break;
        }
        if (++pass % 1000 == 0) {
            keybd_event(VK_SPACE, 0, KEYEVENTF_KEYUP, 0);
        }
        const bool flush = glFlushState == 1;
        // Pause and stop are looked at only between batches, once glBatchLeft is back to 0. While
        // paused and not flushing, the thread idles in 10 ms steps and plans nothing.
        if (glBatchLeft[file] == 0 && (glIchijiTeishiFlag || glTeishiFlag)) {
            glLastFrameTime = glTickTime.load();
            if (glIchijiTeishiFlag && !flush) {
                // A petit rewind while paused cuts pictures and sound.
                RecRecordWaiting(file, batchStart, bmpSuu);
                Sleep(10);
                continue;
            }
        }
        // Outside a flush, glFlushState 2 ends the thread, and until BatchDue agrees the thread
        // waits in 5 ms steps.
        if (!flush) {
            if (glFlushState == 2) {
                break;
            }
            if (!BatchDue(glFilePending[file], threshold, timeGetTime() - batchMs)) {
                RecRecordWaiting(file, batchStart, bmpSuu);
                Sleep(5);
                continue;
            }
        }
        const int32_t pending = glFilePending[file];
        // With nothing pending, a flush is complete and the thread ends; otherwise it loops
        // straight back.
        if (pending <= 0) {
            if (flush) {
                break;
            }
            continue;
        }

        const BatchSize bs = BatchSizeCal(pending, flush, glTiming.fps, bmpSuu);
        if (flush) {
            if (glFileWaveBytes[file] == 0) {
                Sleep(5);
            }
            FlushEndSet(RingSlotAdd(batchStart, bs.size, bmpSuu), bmpSuu, glFileWaveBytes[file], glTiming.bytesPerMs,
                        glSlotWaveBytes, glSlotMs);
        }
        BatchInput in = BatchGather(batchStart, bs, bmpSuu, glSlotWaveBytes, glSlotMs, glSlotChange);
        in.flush = flush ? 1 : 0;
        const BatchPlan plan = BatchPlanMake(in, glFileWritten[file], glTiming, glOtozureSmoothFlag != 0);
        // The sound recorded by now covers every frame of this batch.
        RecRecordBatch(file, plan, pending, bmpSuu);
        batchMs = timeGetTime();
        // The next batch starts at the slot after this one's last. glBatchLeft counts the pictures
        // of this batch still to be handled and drops by one per planned picture below.
        batchStart = RingSlotAdd(batchStart, bs.size, bmpSuu);
        glBatchLeft[file] += bs.size;
        if ((glFilePending[file] -= bs.size) > bmpSuu) {
            glFilePending[file] = 0;
        }

        int32_t m = 0;
        bool stopOutput = false;
        // Each planned picture is written copies[i] times: 0 drops it and 2 or more repeat it. For
        // copies {1, 0, 2}, the first slot gives one frame, the second none and the third two.
        // glWriteSlot moves on one slot per planned picture, written or not.
        for (int32_t i = 0; i < plan.size; ++i) {
            const int slot = glWriteSlot;
            // stopOutput only ever turns on. Once a closed file or the flush of file 0 is seen,
            // the rest of the batch still advances slots and counters but writes nothing.
            if (!glJunbiChuuFlag && !stopOutput) {
                if (glFileClosed[file] == 1 || (flush && file == 0)) {
                    stopOutput = true;
                }
            }
            const int32_t copies = plan.copies[i];
            const int next = RingSlotAdd(slot, 1, bmpSuu);
            uint8_t* pixels = SlotPixels(slot);
            const uint8_t* nextPixels = SlotPixels(next);
            if (!glJunbiChuuFlag && !stopOutput && copies > 0 && pixels != nullptr && nextPixels != nullptr &&
                glGamenSUglBufDC[0].memDC != nullptr && glGamenSUglBufDC[1].memDC != nullptr) {
                for (int32_t k = 0; k < copies; ++k) {
                    if (glFileClosed[file] == 1) {
                        stopOutput = true;
                        break;
                    }
                    // When the ring is about to overflow, this copy is skipped rather than
                    // written, and only a real file asks for the stop.
                    if (RingOverflowing(glFilePending[file], bmpSuu)) {
                        if (realFile) {
                            OverflowStop();
                        }
                        continue;
                    }
                    // When the table exists and SmoothBlendDue agrees, this slot's pixels are
                    // blended with the next slot's before the write.
                    if (table != nullptr &&
                        SmoothBlendDue(glSmoothingFlag != 0, realFile, glBusyFace, k, copies, i == plan.size - 1)) {
                        BlendSparse(pixels, nextPixels, glFrameLayout, table);
                    }
                    if (!FrameWrite(file, pixels)) {
                        break;
                    }
                    // m keeps the highest busy level of this batch so far and drives the shown
                    // face, the capture sleep and the threshold adaptation after each picture. At
                    // a level of 3 or less outside a flush, the writer yields 2 ms per frame.
                    glBusyLevel = BusyLevelCal(glFilePending[file], plan.beyond, bmpSuu);
                    m = std::max(m, glBusyLevel.load());
                    BusyFaceInvalidate();
                    if (!flush && glBusyLevel <= 3) {
                        Sleep(2);
                    }
                }
            }
            if (glBatchLeft[file] > 0) {
                glBatchLeft[file] -= 1;
            }
            glWriteSlot = next;
            glBusyFace = m;
            glCapSleepMs = CapSleepMsCal(m);
            threshold = TamattaJoukenAdapt(threshold, m, glBatchLeft[file], realFile, bmpSuu, glTiming);
        }
        glBatchLeft[file] = 0;
        if (glFilePending[file] == 0 && glFileClosed[file] == 1) {
            break;
        }
    }

    // If glFileClosed is not 1 here, the flush or glFlushState 2 ended the loop, and glFlushState
    // becomes 2. If the close ended the loop, glFileClosed moves on to 2.
    if (glFileClosed[file] != 1) {
        glFlushState = 2;
    } else {
        glFileClosed[file] = 2;
    }
    // The handle is taken with exchange, so it is closed at most once and glWriterThread is null
    // afterwards.
    HANDLE self = glWriterThread.exchange(nullptr);
    if (self != nullptr) {
        CloseHandle(self);
    }
    return 0;
}

}  // namespace

void FrameWriterStart()
{
    // The thread is created suspended so that glWriterThread holds the handle before the thread
    // can run and take it at its end.
    HANDLE h = CreateThread(nullptr, 0, FrameWriterThread, reinterpret_cast<LPVOID>(static_cast<INT_PTR>(glFileNum.load())),
                            CREATE_SUSPENDED, nullptr);
    glWriterThread = h;
    if (h != nullptr) {
        ResumeThread(h);
    }
}
