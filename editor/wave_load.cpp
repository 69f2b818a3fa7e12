// WaveLoad: a WAV file, or the sound of an AVI file, onto the audio track.
#include <windows.h>

#include <string>

#include "common/core/sjis_path.h"
#include "codec/frame_reader.h"
#include "codec/vfw/vfw_codec.h"
#include "common/avi/avi_reader.h"
#include "common/win/trace.h"
#include "editor/audio_decode.h"
#include "editor/core/document.h"
#include "editor/core/document_image.h"
#include "editor/core/load_tables.h"
#include "editor/core/sound_format.h"
#include "editor/editor_globals.h"
#include "editor/media_elements.h"
#include "editor/media_load.h"
#include "editor/media_message.h"
#include "editor/media_place.h"
#include "editor/timeline_view.h"

namespace avi = vemtra::avi;
namespace codec = vemtra::codec;

namespace {

const char* FileNamePart(const char* path)
{
    const std::size_t k = PathLastSeparator(path, true);
    return k == std::string::npos ? path : path + k + 1;
}

// Opens the file into audio slot w: file, streams, the video's decoder for
// an AVI, the sound. False (the slot left free) when nothing is added.
bool WaveOpen(const char* path, int w)
{
    std::unique_ptr<avi::AviFile> file = avi::AviFile::Open(path);
    if (!file) {
        MediaMessage("open エラー", "AVIFileOpen", MB_OK);
        return false;
    }
    glWaveElFileInfo[w] = file->Info();
    std::shared_ptr<avi::FileStream> video = file->GetStream(avi::kStreamTypeVideo, 0);
    std::shared_ptr<avi::FileStream> audio = file->GetStream(avi::kStreamTypeAudio, 0);

    std::unique_ptr<codec::FrameReader> frames;
    double fps = 0.0;
    if (video) {
        if (std::unique_ptr<codec::VideoDecompressor> decoder = codec::DecompressorForFormat(video->Format())) {
            frames = codec::FrameReader::Open(video, std::move(decoder));
        }
        if (!frames) {
            MediaMessage("そのファイルを解凍するツールを検出できませんでした。", "AVIFileOpen", MB_OK);
            return false;
        }
        // The video stream's exact rate (the main header's is rounded to
        // whole microseconds per frame).
        const avi::FileInfo& info = glWaveElFileInfo[w];
        const avi::StreamInfo stream = video->Info();
        if (stream.dwScale != 0 && stream.dwRate != 0) {
            fps = static_cast<double>(stream.dwRate) / stream.dwScale;
        } else if (info.dwScale != 0 && info.dwRate != 0) {
            fps = static_cast<double>(info.dwRate) / info.dwScale;
        }
    }
    if (!audio) {
        return false;
    }

    int16_t* data = nullptr;
    int32_t bytes = 0;
    WaveFormatPcm format;
    if (!GetAudioData(1, w, audio.get(), &format, &data, &bytes)) {
        MediaMessage("GetAudioData エラー", "AVIFileOpen", MB_OK);
    }
    // A WAV file without any sound would make a segment of no length.
    if (!video && bytes == 0) {
        WaveElWin32Release(w);
        return false;
    }
    ElSoundSet(1, w, data, static_cast<size_t>(bytes) / kElBytesPerSample);
    ElWaveHdrSet(&glWaveElHdr[w], glWaveElData[w], glWaveElSize[w]);
    WaveElementRegister(w, reinterpret_cast<uintptr_t>(file.get()), video ? fps : 0.0, video ? static_cast<uint32_t>(video->Length()) : 0);

    glWaveElAvi[w] = std::move(file);
    glWaveElVideoStream[w] = std::move(video);
    glWaveElAudioStream[w] = std::move(audio);
    glWaveElGetFrame[w] = std::move(frames);
    return true;
}

// "前の区間と連結" on the audio track for segment i: nothing for a silent
// gap or for the segment that follows a gap at the start.
void WaveMaeRenketsuSet(int i)
{
    if (i < 0 || i >= glWaveKukanSuu || glWaveKukanElNum[i] < 0) {
        return;
    }
    if (i == 1 && glWaveKukanElNum[0] < 0) {
        return;
    }
    glWaveRenketsu[i] = 1;
    glWaveRenketsu[0] = 0;
    if (glWaveKukanSuu < kKukanMax) {
        glWaveRenketsu[glWaveKukanSuu] = 0;
    }
}

}  // namespace

bool WaveOpenInto(const char* path, int w)
{
    return WaveOpen(path, w);
}

void WaveLoad(const char* path, POINT pt)
{
    const EditBox refused = WaveSlotTake(FileNamePart(path));
    if (refused.Shown()) {
        EditBoxShow(refused);
        return;
    }
    const int w = glWaveLoadNum;
    BusyCursor();
    if (!WaveOpen(path, w)) {
        ArrowCursor();
        return;
    }
    lstrcpynA(glWaveElSourcePath[w], path, kElNameBytes);
    // Shorter than one frame: nothing to place, the element is given back.
    const EditBox tooShort = WaveLoadRefusal(w);
    if (tooShort.Shown()) {
        ArrowCursor();
        EditBoxShow(tooShort);
        return;
    }

    LoadInsertPointSet(2, pt);
    const EditBox pasteRefused = WaveLoadPlace();
    if (pasteRefused.Shown()) {
        ArrowCursor();
        EditBoxShow(pasteRefused);
        return;
    }
    glWaveTrackFlag = 1;
    const int s = glWaveSentakuKukan;
    WaveMaeRenketsuSet(s);
    if (s + 1 < glWaveKukanSuu) {
        WaveMaeRenketsuSet(s + 1);
    }
    DebugTrace("WaveLoad glWaveLoadNum glWaveElLength glWaveKukanSuu glWaveTotalFrames glWaveElSize", w,
               static_cast<long>(glWaveElLength[w]), glWaveKukanSuu, static_cast<long>(glWaveTotalFrames),
               glWaveElSize[w]);
    WaveLoadViewRefresh();
    TitleMessage(glhMainWnd, "（‘ v‘）/　------ 右クリックするとコピー、貼り付けなどのメニューが出ます。------", 10);
    ArrowCursor();
    TotalTimeShow();
}
