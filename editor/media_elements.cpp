/*
 * Holds the per-slot Win32 objects of the loaded video and audio elements and frees them slot by
 * slot. The two frame getters check the slot range and return null when there is no frame reader.
 * MediaReleaser passes the portable ElementReleaser calls on to the two release functions.
 */
#include "editor/media_elements.h"

#include "editor/core/element_release.h"
#include "editor/editor_globals.h"
#include "editor/media_load.h"

namespace avi = vemtra::avi;
namespace codec = vemtra::codec;

std::unique_ptr<avi::AviFile> glElAvi[kElMax];
std::shared_ptr<avi::FileStream> glElVideoStream[kElMax];
std::shared_ptr<avi::FileStream> glElAudioStream[kElMax];
std::unique_ptr<codec::FrameReader> glElGetFrame[kElMax];
avi::FileInfo glElFileInfo[kElMax];
avi::StreamInfo glElStreamInfo[kElMax];
WAVEHDR glElWaveHdr[kElMax];

std::unique_ptr<avi::AviFile> glWaveElAvi[kElMax];
std::shared_ptr<avi::FileStream> glWaveElVideoStream[kElMax];
std::shared_ptr<avi::FileStream> glWaveElAudioStream[kElMax];
std::unique_ptr<codec::FrameReader> glWaveElGetFrame[kElMax];
avi::FileInfo glWaveElFileInfo[kElMax];
WAVEHDR glWaveElHdr[kElMax];

const uint8_t* ElFrameGet(int e, uint32_t frame)
{
    if (e < 0 || e >= kElMax || !glElGetFrame[e]) {
        return nullptr;
    }
    return glElGetFrame[e]->GetFrame(frame);
}

const uint8_t* WaveElFrameGet(int w, uint32_t frame, int32_t* width, int32_t* height)
{
    if (w < 0 || w >= kElMax || !glWaveElGetFrame[w]) {
        return nullptr;
    }
    // The size is written only when a reader exists; on a null return the outputs keep their old
    // values.
    const codec::FrameSize size = glWaveElGetFrame[w]->Size();
    *width = size.width;
    *height = size.height;
    return glWaveElGetFrame[w]->GetFrame(frame);
}

// The header is cleared first. dwBufferLength is in bytes, so n int16_t samples need a size of 2n.
void ElWaveHdrSet(WAVEHDR* hdr, const int16_t* data, int32_t size)
{
    *hdr = {};
    hdr->lpData = reinterpret_cast<LPSTR>(const_cast<int16_t*>(data));
    hdr->dwBufferLength = static_cast<DWORD>(size);
    hdr->dwFlags = 0;
    hdr->dwLoops = 1;
}

void ElWin32Release(int e)
{
    if (e < 0 || e >= kElMax) {
        return;
    }
    // The compositor forgets the slot before its objects go. Then the reader, the streams and the
    // file are reset, in that order.
    ComposeElForget(e);
    glElPictureBits[e] = nullptr;
    glElGetFrame[e].reset();
    glElVideoStream[e].reset();
    glElAudioStream[e].reset();
    glElAvi[e].reset();
    BufDeleteByFSFM(&glElWaveBuf[e]);
    glElWaveHdr[e] = {};
    // Only a slot with a memory DC has a bitmap DC to delete.
    if (LoadBmpDC[e].memDC != nullptr) {
        BmpDCDeleteByFSFM(&LoadBmpDC[e]);
    }
}

void WaveElWin32Release(int w)
{
    if (w < 0 || w >= kElMax) {
        return;
    }
    glWaveElGetFrame[w].reset();
    glWaveElVideoStream[w].reset();
    glWaveElAudioStream[w].reset();
    glWaveElAvi[w].reset();
    BufDeleteByFSFM(&glWaveElWaveBuf[w]);
    glWaveElHdr[w] = {};
}

namespace {

class MediaReleaser : public ElementReleaser {
public:
    void VideoElementFree(int32_t el) override { ElWin32Release(el); }
    void WaveElementFree(int32_t el) override { WaveElWin32Release(el); }
};

MediaReleaser glMediaReleaser;

}  // namespace

ElementReleaser* MediaReleaserGet()
{
    return &glMediaReleaser;
}

void MediaReleaserInstall()
{
    // Makes this releaser the one that the portable release code calls.
    ElementReleaserSet(&glMediaReleaser);
}

void MediaElementsRelease()
{
    // Covers every slot of both kinds, loaded or not.
    for (int i = 0; i < kElMax; ++i) {
        ElWin32Release(i);
        WaveElWin32Release(i);
    }
}
