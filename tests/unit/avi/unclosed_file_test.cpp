// Files whose writer never closed them (a crash while recording): the
// index is rebuilt by walking the movi chunks, and every stream ends with
// its last whole chunk wherever the file was cut off.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "common/avi/avi_reader.h"
#include "common/avi/avi_writer.h"
#include "common/avi/compressed_stream_info.h"
#include "tests/unit/avi/media_fixtures.h"
#include "tests/unit/avi/test_files.h"

namespace vemtra::avi {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;

// Chunks whose first byte says whether they are key frames, as the screen
// codec's do.
bool FirstByteKey(const std::vector<uint8_t>&, const uint8_t* head, size_t size) {
  return size > 0 && (head[0] & 1) != 0;
}

struct Frame {
  std::vector<uint8_t> data;  // empty: a repeat
  bool key;
  uint64_t end;  // file size once the chunk was written
};

// A recording in progress: a video stream written frame by frame, never
// closed, with the file's size noted after every frame.
class OpenRecording {
 public:
  explicit OpenRecording(const std::string& path, WriterOptions options = {}) : path_(path) {
    writer_ = AviWriter::Create(path, options);
    stream_ = writer_->CreateStream(CompressedStreamInfo(MakeFourCC("ZMBV"), 64, 48, RecorderStreamRate(30)));
    std::vector<uint8_t> format = testing::RawVideoFormat(64, 48);
    format[16] = 'Z';
    format[17] = 'M';
    format[18] = 'B';
    format[19] = 'V';
    writer_->SetFormat(stream_, format.data(), format.size());
  }
  // Frame n: a key frame every 4th, odd and even sizes, every 7th a repeat
  // (an empty chunk).
  void Write(int count) {
    for (int i = 0; i < count; ++i) {
      const int n = static_cast<int>(frames_.size());
      Frame f;
      f.key = n % 4 == 0;
      if (n % 7 == 6) {
        f.key = false;
        ASSERT_TRUE(writer_->Write(stream_, n, 1, nullptr, 0, 0));
        f.end = writer_->FileBytes();
        frames_.push_back(f);
        continue;
      }
      f.data.resize(static_cast<size_t>(1 + (n * 37) % 301));
      for (size_t k = 0; k < f.data.size(); ++k) f.data[k] = static_cast<uint8_t>(n * 13 + k * 7);
      f.data[0] = f.key ? 1 : 0;
      ASSERT_TRUE(writer_->Write(stream_, n, 1, f.data.data(), f.data.size(), f.key ? kAviIfKeyFrame : 0));
      f.end = writer_->FileBytes();
      frames_.push_back(f);
    }
  }
  const std::vector<Frame>& Frames() const { return frames_; }
  std::vector<uint8_t> Bytes() const { return ReadFileBytes(path_); }
  AviWriter& Writer() { return *writer_; }

 private:
  std::string path_;
  std::unique_ptr<AviWriter> writer_;
  int stream_ = 0;
  std::vector<Frame> frames_;
};

// The frames that a file cut at `size` bytes still holds whole (the pad
// byte after odd data is no part of the frame).
size_t WholeFrames(const std::vector<Frame>& frames, uint64_t size) {
  size_t n = 0;
  while (n < frames.size() && frames[n].end - (frames[n].data.size() & 1) <= size) ++n;
  return n;
}

// Opens the first `size` bytes as an unclosed file and checks every frame.
void ExpectFrames(const std::vector<uint8_t>& bytes, uint64_t size, const std::vector<Frame>& frames,
                  size_t expected) {
  auto file = AviFile::OpenUnclosed(std::make_unique<MemorySource>(bytes.data(), size), FirstByteKey);
  ASSERT_TRUE(file) << "cut at " << size;
  auto video = file->GetStream(kStreamTypeVideo, 0);
  ASSERT_TRUE(video);
  ASSERT_EQ(video->Length(), static_cast<int64_t>(expected)) << "cut at " << size;
  for (size_t i = 0; i < expected; ++i) {
    std::vector<uint8_t> chunk;
    int64_t got = 0;
    ASSERT_TRUE(video->Read(static_cast<int64_t>(i), 1, &chunk, &got)) << i;
    EXPECT_EQ(chunk, frames[i].data) << "frame " << i << ", cut at " << size;
    EXPECT_EQ(video->IsKeyFrame(static_cast<int64_t>(i)), frames[i].key) << "frame " << i;
  }
}

TEST(UnclosedFile, EveryCutKeepsTheWholeFramesBeforeIt) {
  TempDir dir;
  OpenRecording rec(dir.File("Video1.avi"));
  rec.Write(40);
  const std::vector<uint8_t> bytes = rec.Bytes();
  ASSERT_EQ(bytes.size(), rec.Frames().back().end) << "every frame reaches the file as it is written";
  const uint64_t movi = rec.Frames().front().end - 8 - rec.Frames().front().data.size() -
                        (rec.Frames().front().data.size() & 1);
  for (uint64_t size = movi; size <= bytes.size(); ++size) {
    ExpectFrames(bytes, size, rec.Frames(), WholeFrames(rec.Frames(), size));
    if (::testing::Test::HasFailure()) break;
  }
}

// The kinds of places a crash cuts a file at, named.
TEST(UnclosedFile, CutsInsideAHeaderInsideAFrameAndRightAfterAKeyFrame) {
  TempDir dir;
  OpenRecording rec(dir.File("Video1.avi"));
  rec.Write(12);
  const std::vector<uint8_t> bytes = rec.Bytes();
  const std::vector<Frame>& f = rec.Frames();
  ASSERT_TRUE(f[8].key);
  ASSERT_FALSE(f[9].key);
  struct Cut {
    const char* where;
    uint64_t size;
    size_t frames;
  };
  const Cut cuts[] = {
      {"right after key frame 8", f[8].end, 9},
      {"inside the chunk header of frame 9", f[8].end + 5, 9},
      {"inside the data of frame 9", f[8].end + 8 + f[9].data.size() / 2, 9},
      {"right after the data of odd frame 9, before its pad byte", f[9].end - (f[9].data.size() & 1), 10},
      {"after the last frame", f[11].end, 12},
      {"right after the empty frame 6", f[6].end, 7},
  };
  for (const Cut& c : cuts) {
    SCOPED_TRACE(c.where);
    ExpectFrames(bytes, c.size, f, c.frames);
  }
}

TEST(UnclosedFile, AHeaderCutOffOpensNothing) {
  TempDir dir;
  OpenRecording rec(dir.File("Video1.avi"));
  rec.Write(3);
  const std::vector<uint8_t> bytes = rec.Bytes();
  for (uint64_t size : {uint64_t(0), uint64_t(11), uint64_t(12), uint64_t(100), uint64_t(500)}) {
    EXPECT_FALSE(AviFile::OpenUnclosed(std::make_unique<MemorySource>(bytes.data(), size))) << size;
  }
}

// Past the RIFF limit the writer closes parts as it goes: the closed parts
// and the open last one all give their frames.
TEST(UnclosedFile, OpenDmlPartsClosedAndOpen) {
  TempDir dir;
  WriterOptions options;
  options.riff_limit = 3000;
  OpenRecording rec(dir.File("Video1.avi"), options);
  rec.Write(60);
  const std::vector<uint8_t> bytes = rec.Bytes();
  size_t parts = 0;
  for (size_t i = 0; i + 12 <= bytes.size(); ++i)
    if (GetU32(&bytes[i]) == MakeFourCC("RIFF") && GetU32(&bytes[i + 8]) == MakeFourCC("AVIX")) ++parts;
  ASSERT_GE(parts, 3u);
  for (uint64_t size = rec.Frames()[30].end - 3; size <= bytes.size(); size += 97)
    ExpectFrames(bytes, size, rec.Frames(), WholeFrames(rec.Frames(), size));
  ExpectFrames(bytes, bytes.size(), rec.Frames(), rec.Frames().size());
}

// A file that was closed reads the same way (a crash may come after the
// close, during the finalisation).
TEST(UnclosedFile, AClosedFileGivesTheSameFrames) {
  TempDir dir;
  OpenRecording rec(dir.File("Video1.avi"));
  rec.Write(25);
  ASSERT_TRUE(rec.Writer().Close());
  const std::vector<uint8_t> bytes = ReadFileBytes(dir.File("Video1.avi"));
  ExpectFrames(bytes, bytes.size(), rec.Frames(), rec.Frames().size());
  auto stored = AviFile::Open(dir.File("Video1.avi"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->GetStream(kStreamTypeVideo, 0)->Length(), 25);
}

// Without a key-frame test every chunk with data counts as a key frame.
TEST(UnclosedFile, WithoutAKeyTestChunksWithDataAreKeyFrames) {
  TempDir dir;
  OpenRecording rec(dir.File("Video1.avi"));
  rec.Write(8);
  auto file = AviFile::OpenUnclosed(dir.File("Video1.avi"));
  ASSERT_TRUE(file);
  auto video = file->GetStream(kStreamTypeVideo, 0);
  ASSERT_EQ(video->Length(), 8);
  for (int64_t i = 0; i < 8; ++i) EXPECT_EQ(video->IsKeyFrame(i), !rec.Frames()[size_t(i)].data.empty()) << i;
}

}  // namespace
}  // namespace vemtra::avi
