/*
 * Builds the scene-still file names and the failure box text, the quality bytes handed to Lumask,
 * and a polling wait that a caller uses to see a file appear or go away.
 */
#include "recorder/core/scene_still_rules.h"

#include <cstdio>

std::string SceneTimeText(uint32_t ms)
{
    const uint32_t s = ms / 1000;
    const uint32_t m = s / 60;
    const uint32_t h = m / 60;
    char text[64];
    // Hours do not wrap at a day: 90061000 ms gives s 90061, m 1501, h 25, so "25：01：01".
    std::snprintf(text, sizeof text, "%02u：%02u：%02u", h, m - 60 * h, s - 60 * m);
    return text;
}

std::string SceneStillName(const std::string& base, int k, uint32_t ms)
{
    return base + "シーン画像" + std::to_string(k) + "(" + SceneTimeText(ms) + ").jpg";
}

std::string StillsFailedText(int failed, int count, StillFailure reason)
{
    std::string text = "静止画" + std::to_string(count) + "枚のうち" + std::to_string(failed) + "枚を保存できませんでした。\r\n";
    switch (reason) {
    case StillFailure::kNoLumask:
        text += "静止画をJPEGにするLumask.exeがVemtraフォルダにありません。";
        break;
    case StillFailure::kCannotWrite:
        text += "ファイルを書き込めませんでした（ドライブの空きがないか、ファイル名が長すぎます）。";
        break;
    case StillFailure::kLumaskSilent:
        text += "Lumask.exeがJPEGを作りませんでした。";
        break;
    // The first line alone, with its CR LF, is the whole text.
    case StillFailure::kNone:
        break;
    }
    return text;
}

std::array<char, 3> LumaskQualityBytes(int quality)
{
    char text[16] = {};
    std::snprintf(text, sizeof text, "%d", quality);
    // Only the first three characters are kept: -5 gives '-', '5', NUL.
    return {text[0], text[1], text[2]};
}

bool WaitForFileState(const std::function<bool()>& ready, bool wantReady, int seconds,
                      const std::function<void(int ms)>& pause)
{
    int failures = 0;
    for (;;) {
        if (ready() == wantReady) {
            return true;
        }
        // With 3 seconds there are at most 30 tests and 29 pauses of 100 ms. With 0 or fewer
        // seconds a single failed test ends the wait.
        if (++failures >= seconds * 10) {
            return false;
        }
        pause(100);
    }
}
