// AviLoad: an AVI file onto the video track. Frames stay in the file and are
// decoded on demand; the whole sound is read, decoded and converted once.
#include <windows.h>

#include "codec/frame_reader.h"
#include "codec/vfw/vfw_codec.h"
#include "common/avi/avi_reader.h"
#include "common/core/comp_data_record.h"
#include "common/win/codec_chooser.h"
#include "common/win/comp_data.h"
#include "common/win/trace.h"
#include "editor/audio_decode.h"
#include "editor/core/document.h"
#include "editor/core/document_image.h"
#include "editor/core/drop_rules.h"
#include "editor/core/load_tables.h"
#include "editor/core/project_rate.h"
#include "editor/core/sound_format.h"
#include "editor/editor_globals.h"
#include "editor/media_elements.h"
#include "editor/media_load.h"
#include "editor/media_message.h"
#include "editor/media_place.h"

namespace avi = vemtra::avi;
namespace codec = vemtra::codec;

namespace {

// No installed codec decodes the file's video: say so, name the codec, and
// show the codecs that are installed, in the render's codec dialog. What
// the user picks there becomes the render's codec for this run.
void CodecMissingTell(avi::FourCC handler)
{
    char code[5] = {};
    for (int i = 0; i < 4; ++i) {
        code[i] = static_cast<char>(handler >> (8 * i));
    }
    const std::string codeText = std::string("コーデック=") + code;
    const std::string installed = std::string("現在インストールされているコーデックは次のとおりです。") + code;
    MediaMessage("そのファイルを解凍するツールを検出できませんでした。", "AVIFileOpen", MB_OK);
    MediaMessage(codeText.c_str(), "AVIFileOpen", MB_OK);
    MediaMessage("そのコーデックをインストール(無料)するか、別のコーデックに変換するかしてください。<(;_ _)>",
                 "AVIFileOpen", MB_OK);
    MediaMessage(installed.c_str(), "AVIFileOpen", MB_OK);

    glCompVars = {};
    CompInputFormatSet(kGamenWidth, kGamenHeight);
    CodecChoice choice;
    if (CodecChooserShow(glhMainWnd, "現在インストールされているコーデック", 0, &choice)) {
        glCompVars.cbSize = kCompDataBytes;
        glCompVars.fccType = choice.fccType;
        glCompVars.fccHandler = choice.fccHandler;
        glCompVars.lKey = choice.lKey;
        glCompVars.lDataRate = choice.lDataRate;
        glCompVars.lQ = choice.lQ;
    }
    SetWindowTextA(MainItem(kIdCodecCode), CompDataCodeText(glCompVars).c_str());
}

// Frames per second of the file. The video stream's rate is exact; the
// main header keeps only whole microseconds per frame (30 fps reads as
// 30.0003 there, and a 6-second file would show 00:00:05), so it serves
// only when the stream has no rate.
double FileFps(const avi::FileInfo& file, const avi::StreamInfo& video)
{
    if (video.dwScale != 0 && video.dwRate != 0) {
        return static_cast<double>(video.dwRate) / static_cast<double>(video.dwScale);
    }
    if (file.dwScale != 0 && file.dwRate != 0) {
        return static_cast<double>(file.dwRate) / static_cast<double>(file.dwScale);
    }
    return 0.0;
}

// Opens the file into slot e: file, streams, decoder, sound. False (with
// the slot left free) when the file cannot be opened or its video decoded.
bool AviOpen(const char* path, int e)
{
    std::unique_ptr<avi::AviFile> file = avi::AviFile::Open(path);
    if (!file || file->IsWave()) {
        MediaMessage("open エラー", "AVIFileOpen", MB_OK);
        return false;
    }
    glElFileInfo[e] = file->Info();
    std::shared_ptr<avi::FileStream> video = file->GetStream(avi::kStreamTypeVideo, 0);
    std::shared_ptr<avi::FileStream> audio = file->GetStream(avi::kStreamTypeAudio, 0);
    glElStreamInfo[e] = {};
    if (video) {
        glElStreamInfo[e] = video->Info();
    } else {
        MediaMessage("AVIStreamInfo エラー", "AVIStreamInfo", MB_OK);
    }

    std::unique_ptr<codec::FrameReader> frames;
    if (video) {
        if (std::unique_ptr<codec::VideoDecompressor> decoder = codec::DecompressorForFormat(video->Format())) {
            frames = codec::FrameReader::Open(video, std::move(decoder));
        }
    }
    if (!frames) {
        CodecMissingTell(glElStreamInfo[e].fccHandler);
        return false;
    }

    // The frames the decoder delivers are the element's size, whatever the
    // main header claims, so that nothing reads past a frame.
    const codec::FrameSize size = frames->Size();
    const double fps = FileFps(glElFileInfo[e], glElStreamInfo[e]);
    // A file without frames or with a broken rate would make nothing (or a
    // project rate of 0): refused before anything of it is kept.
    const EditBox nothing = AviLoadRefusal(fps, static_cast<uint32_t>(video->Length()));
    if (nothing.Shown()) {
        EditBoxShow(nothing);
        return false;
    }
    AviElementRegister(e, reinterpret_cast<uintptr_t>(file.get()), size.width, size.height, fps, static_cast<uint32_t>(video->Length()));

    int16_t* data = nullptr;
    int32_t bytes = 0;
    if (audio) {
        WaveFormatPcm format;
        if (!GetAudioData(0, e, audio.get(), &format, &data, &bytes)) {
            MediaMessage("GetAudioData エラー", "AVIFileOpen", MB_OK);
        }
    }
    ElSoundSet(0, e, data, static_cast<size_t>(bytes) / kElBytesPerSample);
    ElWaveHdrSet(&glElWaveHdr[e], glElWaveData[e], glElWaveSize[e]);

    glElAvi[e] = std::move(file);
    glElVideoStream[e] = std::move(video);
    glElAudioStream[e] = std::move(audio);
    glElGetFrame[e] = std::move(frames);
    return true;
}

}  // namespace

bool AviOpenInto(const char* path, int e)
{
    return AviOpen(path, e);
}

int AviLoad(const char* path, POINT pt)
{
    bool reused = false;
    const EditBox refused = AviSlotTake(path, &reused);
    if (refused.Shown()) {
        EditBoxShow(refused);
        return 0;
    }
    BusyCursor();
    const int e = glLoadNum;
    if (!reused && !AviOpen(path, e)) {
        ArrowCursor();
        return 0;
    }
    lstrcpynA(glElSourcePath[e], path, kElNameBytes);
    MaxFpsSaikeisan();

    LoadInsertPointSet(1, pt);
    const EditBox pasteRefused = VideoLoadPlace();
    if (pasteRefused.Shown()) {
        ArrowCursor();
        EditBoxShow(pasteRefused);
        return 0;
    }
    PreviewPicturesRecreate();
    KukanThumbnail(e, glNowKukanNum);
    DebugTrace("AviLoad glLoadNum glElLength glKukanSuu glTotalFrames glElWaveSize", e,
               static_cast<long>(glElLength[e]), glKukanSuu, static_cast<long>(glTotalFrames), glElWaveSize[e]);
    VideoLoadViewRefresh(1);
    return 1;
}
