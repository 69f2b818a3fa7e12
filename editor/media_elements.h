// Win32 side of the loaded elements: per slot, the open AVI file and its
// streams, the frame decompressor, the file and stream information, the
// file-backed block of the element's sound and the WAVEHDR over it. The
// portable document (editor/core/document.h) keeps the same slots' numbers,
// names, sizes, rates and sound pointers.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <cstdint>
#include <memory>

#include "codec/frame_reader.h"
#include "common/avi/avi_reader.h"
#include "common/win/file_map.h"
#include "editor/audio_decode.h"
#include "editor/core/document.h"

// Video elements. glElAviFile[e] (document) holds the address of the open
// file, or kElPictureMark for a picture.
extern std::unique_ptr<vemtra::avi::AviFile> glElAvi[kElMax];
extern std::shared_ptr<vemtra::avi::FileStream> glElVideoStream[kElMax];
extern std::shared_ptr<vemtra::avi::FileStream> glElAudioStream[kElMax];
extern std::unique_ptr<vemtra::codec::FrameReader> glElGetFrame[kElMax];
extern vemtra::avi::FileInfo glElFileInfo[kElMax];
extern vemtra::avi::StreamInfo glElStreamInfo[kElMax];
extern WAVEHDR glElWaveHdr[kElMax];

// Audio elements.
extern std::unique_ptr<vemtra::avi::AviFile> glWaveElAvi[kElMax];
extern std::shared_ptr<vemtra::avi::FileStream> glWaveElVideoStream[kElMax];
extern std::shared_ptr<vemtra::avi::FileStream> glWaveElAudioStream[kElMax];
extern std::unique_ptr<vemtra::codec::FrameReader> glWaveElGetFrame[kElMax];
extern vemtra::avi::FileInfo glWaveElFileInfo[kElMax];
extern WAVEHDR glWaveElHdr[kElMax];

// Source frame `frame` of video element `e` as a 32-bit bottom-up DIB of
// glElWidth[e] x glElHeight[e] (AVIStreamGetFrame); null for a picture
// element, a free slot or a frame that cannot be read. Valid until the
// next call for the same element.
const uint8_t* ElFrameGet(int e, uint32_t frame);
// The same for the video of an AVI file loaded as audio element `w`, with
// its size in *width, *height.
const uint8_t* WaveElFrameGet(int w, uint32_t frame, int32_t* width, int32_t* height);

// Prepares the element's WAVEHDR over its whole sound: data and length,
// flags 0, one loop.
void ElWaveHdrSet(WAVEHDR* hdr, const int16_t* data, int32_t size);

// Releases what the Win32 side holds for a video element (file, streams,
// decompressor, sound block, picture) / for an audio element's streams
// and sound.
void ElWin32Release(int e);
void WaveElWin32Release(int w);
