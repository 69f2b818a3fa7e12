// The frame for tests that run whole renders natively: a fresh document and
// render state, a working folder of the test's own with a desktop below it,
// the render's sound buffer, and the result read back from the AVI it wrote.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "codec/frame_reader.h"
#include "common/avi/avi_reader.h"
#include "editor/core/effect_values.h"
#include "editor/core/render_loop.h"
#include "editor/core/render_state.h"
#include "tests/unit/editor_core/editor_fixture.h"

// A rendered result: its frames (854 x 480, 32 bits) and its sound.
struct RenderedResult {
  std::vector<std::vector<uint8_t>> frames;
  std::vector<int16_t> sound;
  vemtra::avi::StreamInfo video, audio;
  double VideoSeconds() const { return double(frames.size()) * video.dwScale / video.dwRate; }
  double SoundSeconds() const { return double(sound.size()) / 44100.0; }
};

inline RenderedResult ReadResult(const std::string& path) {
  namespace avi = vemtra::avi;
  RenderedResult r;
  auto file = avi::AviFile::Open(path);
  EXPECT_TRUE(file != nullptr) << path;
  if (!file) return r;
  auto v = file->GetStream(avi::kStreamTypeVideo, 0);
  auto a = file->GetStream(avi::kStreamTypeAudio, 0);
  r.video = v->Info();
  auto reader = vemtra::codec::FrameReader::Open(v);
  for (int64_t f = 0; f < v->Length(); ++f) {
    const uint8_t* px = reader->GetFrame(f);
    r.frames.emplace_back(px, px + kGamenWidth * kGamenHeight * 4);
  }
  if (a) {
    r.audio = a->Info();
    std::vector<uint8_t> bytes;
    int64_t n = 0;
    a->Read(0, a->Length(), &bytes, &n);
    r.sound.resize(bytes.size() / 2);
    std::memcpy(r.sound.data(), bytes.data(), r.sound.size() * 2);
  }
  return r;
}

// `Host` is the test's stand-in for the Win32 side.
template <class Host>
class RenderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    FreshDocument();
    EffectValuesShokika();
    SairokuStateShokika();
    glSairokuSeams = SairokuSeams{};
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Named by the process too: test runs in several checkouts at once must
    // not delete each other's files.
    dir = std::filesystem::temp_directory_path() /
          ("vemtra_" + std::string(test->test_suite_name()) + "_" + std::to_string(::getpid()) + "_" +
           std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" + test->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "desk");
    params.folder = dir.string();
    params.desktop = (dir / "desk").string();
    sound.assign(static_cast<size_t>(glSairokuWavePSize), 0);
    glSairokuWaveP = sound.data();
    glSairokuChuu = 1;
  }
  void TearDown() override {
    glSairokuChuu = 0;
    glSairokuWaveP = nullptr;
    glSairokuWavePSize = kSairokuWavePBytes;
    glSairokuSeams = SairokuSeams{};
    std::filesystem::remove_all(dir);
  }
  std::string File(const std::string& name) { return (dir / name).string(); }
  // The whole timeline rendered, as the save command does.
  SairokuResult Save() {
    glSairokuStart = 0;
    glSairokuEnd = SairokuSaveEnd();
    return SairokuRun(host, params);
  }
  // The working files are gone after every render.
  void NoWorkingFiles() {
    for (auto& e : std::filesystem::directory_iterator(dir))
      EXPECT_EQ(e.path().filename().string().rfind("Sairoku", 0), std::string::npos) << e.path();
    EXPECT_FALSE(std::filesystem::exists(dir / "vvss.avi"));
  }

  std::filesystem::path dir;
  SairokuParams params;
  Host host;
  std::vector<uint8_t> sound;
};
