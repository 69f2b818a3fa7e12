#include "lumask_convert.h"

#include <windows.h>

#include <cstdint>
#include <vector>

#include "lumask/core/bmp_picture_read.h"
#include "lumask/core/jpeg_encode.h"
#include "lumask/core/quality_text.h"

namespace {

constexpr char kQualityFile[] = "ForLumask.txt";
constexpr char kBmpFile[] = "■ToJpgBmpForPX.bmp";
constexpr char kJpgFile[] = "■ToJpgJpgForPLK.jpg";
constexpr int kQualityWaitTries = 900;
constexpr DWORD kQualityWaitMs = 100;

// The whole file, or false when it cannot be opened or read.
bool FileReadAll(const char* path, std::vector<uint8_t>* bytes)
{
    HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) {
        return false;
    }
    LARGE_INTEGER size = {};
    bool ok = GetFileSizeEx(f, &size) && size.QuadPart < 0x7FFFFFFF;
    if (ok) {
        bytes->resize(static_cast<std::size_t>(size.QuadPart));
        DWORD got = 0;
        ok = bytes->empty() || (ReadFile(f, bytes->data(), static_cast<DWORD>(bytes->size()), &got, nullptr) &&
                                got == bytes->size());
    }
    CloseHandle(f);
    return ok;
}

// Written with no sharing, so that the recorder's ready test (an exclusive
// open) fails until the file is complete and closed. A write that ends
// short leaves no file.
void FileWriteAll(const char* path, const std::vector<uint8_t>& bytes)
{
    HANDLE f = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD put = 0;
    const bool ok = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) && put == bytes.size();
    CloseHandle(f);
    if (!ok) {
        DeleteFileA(path);
    }
}

bool QualityWait(int* quality)
{
    for (int tries = 0; tries < kQualityWaitTries; ++tries) {
        std::vector<uint8_t> text;
        if (FileReadAll(kQualityFile, &text)) {
            QualityTextRead(reinterpret_cast<const char*>(text.data()), text.size(), quality);
            return true;
        }
        Sleep(kQualityWaitMs);
    }
    return false;
}

}  // namespace

void LumaskConvert()
{
    int quality = 75; // a quality text that is not a number leaves this
    if (!QualityWait(&quality)) {
        return;
    }
    std::vector<uint8_t> bmp;
    RgbPicture picture;
    if (!FileReadAll(kBmpFile, &bmp) || !BmpPictureRead(bmp.data(), bmp.size(), &picture)) {
        return;
    }
    const std::vector<uint8_t> jpeg = JpegEncode(picture, quality);
    if (!jpeg.empty()) {
        FileWriteAll(kJpgFile, jpeg);
    }
}
