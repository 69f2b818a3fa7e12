// Loading media into the editor by dropping files on its window, the way a
// file manager drops them (X drag and drop). What a load did is read where a
// user sees it: the segments and thumbnails on the time bar (screenshots),
// the up-down controls' ranges and the position texts, the message boxes and
// dialogs; and the element's sound from the file the editor keeps it in
// (its block in the file-map folder), compared with ffmpeg's decoding.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "e2e_test.h"
#include "x_drop.h"

using namespace vemtra_e2e;

namespace {

constexpr int kStartTimeoutMs = 60000;
constexpr unsigned kWmClose = 0x0010;
constexpr unsigned kUdmGetRange = 0x0400 + 102;  // low word: upper end

// Main window geometry (client coordinates of the back buffer, which is
// copied one pixel lower into the window).
constexpr int kBarLeft = 32;
constexpr int kBarTop = 300;
constexpr int kWaveOffset = 84;
constexpr int kIdUpDown = 1002, kIdKoma = 1007, kIdWaveUpDown = 1030, kIdNowFile = 1039, kIdNowWaveFile = 1041;
constexpr int kIdCodecCode = 1053, kIdGoukei = 1004;
// Parameter dialog: row r's number field and check box; OK.
constexpr int kHanyouNumber = 200, kHanyouCheck = 400, kHanyouOk = 1;

constexpr unsigned kWhite = 0xFFFFFF;
constexpr unsigned kPink = 0xFA32FA;

void Ffmpeg(const std::string& args) {
  CommandResult r = RunCommand({"bash", "-c", "ffmpeg -nostdin -v error -y " + args}, 120000, false, true);
  if (r.exit_code != 0) throw E2eError("ffmpeg " + args + ": " + r.output);
}

// A recording like the recorder's: screen codec (ZMBV, 32 bits) of one
// colour, 16-bit stereo PCM at 44.1 kHz (two tones), `frames` at 30 fps.
void RecordingMake(const std::string& path, const std::string& colour, int frames,
                   const std::string& sound = "-c:a pcm_s16le") {
  const double seconds = frames / 30.0;
  Ffmpeg("-f lavfi -i color=c=" + colour + ":s=160x120:r=30 -f lavfi -i sine=f=440:r=44100 -f lavfi -i "
         "sine=f=1000:r=44100 -filter_complex '[1][2]amerge=inputs=2[a]' -map 0:v -map '[a]' -frames:v " +
         std::to_string(frames) + " -t " + std::to_string(seconds) + " -c:v zmbv -pix_fmt bgr0 " + sound + " '" +
         path + "'");
}

// The sound as the editor holds every element's sound: 44.1 kHz mono.
std::vector<int16_t> FfmpegMono(const std::string& path) {
  const std::string raw = path + ".mono.raw";
  Ffmpeg("-i '" + path + "' -vn -ac 1 -ar 44100 -f s16le '" + raw + "'");
  std::ifstream in(raw, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> out(bytes.size() / 2);
  std::copy(bytes.begin(), bytes.begin() + static_cast<long>(out.size() * 2), reinterpret_cast<char*>(out.data()));
  return out;
}

std::vector<int16_t> Samples(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> out(bytes.size() / 2);
  std::copy(bytes.begin(), bytes.begin() + static_cast<long>(out.size() * 2), reinterpret_cast<char*>(out.data()));
  return out;
}

// Largest difference between two sounds over their common length.
int MaxDifference(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
  int worst = 0;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

int Peak(const std::vector<int16_t>& a) {
  int peak = 0;
  for (int16_t v : a) peak = std::max(peak, std::abs(static_cast<int>(v)));
  return peak;
}

struct Span {
  int begin, end;
  unsigned colour;
};

std::ostream& operator<<(std::ostream& out, const std::vector<Span>& spans) {
  for (const Span& s : spans) out << "[" << s.begin << "," << s.end << ") " << std::hex << s.colour << std::dec << " ";
  return out;
}

// Runs of one colour (ignoring the white of the empty bar).
std::vector<Span> Spans(const std::vector<unsigned>& row) {
  std::vector<Span> runs;
  for (int x = 0; x < static_cast<int>(row.size()); ++x) {
    if (row[x] == kWhite) continue;
    if (!runs.empty() && runs.back().end == x && runs.back().colour == row[x]) {
      runs.back().end = x + 1;
    } else {
      runs.push_back({x, x + 1, row[x]});
    }
  }
  // Drop the odd pixel of an anti-aliased edge.
  runs.erase(std::remove_if(runs.begin(), runs.end(), [](const Span& r) { return r.end - r.begin < 3; }), runs.end());
  return runs;
}

bool Near(unsigned a, unsigned b, int tolerance) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)) > tolerance) {
      return false;
    }
  }
  return true;
}

class EditorLoadTest : public E2eTest {
 protected:
  // Starts the editor in a fresh product folder (or the one prepared).
  void Start() {
    if (!folder_) folder_ = std::make_unique<ProductFolder>("Vemtra");
    pid_ = driver().start(folder_->exe("Vemtra_Editor.exe"), folder_->winPath());
    main_ = driver().waitWindow("NORMAL0", "", pid_, kStartTimeoutMs);
    // Start-up ends with the conversion service found.
    WaitUntil(
        [&] {
          for (const WindowFacts& w : driver().windows()) {
            if (w.title == "圧縮ファイルBMP変換だぞ") return true;
          }
          return false;
        },
        kStartTimeoutMs, "the conversion service");
    client_ = driver().clientRect(main_);
    driver_screen_width_ = driver().screenSize().first;
    source_ = std::make_unique<XdndSource>(E2eEnv::Get().display());
  }
  void Close() {
    driver().post(main_, kWmClose, 0, 0);
    EXPECT_EQ(driver().waitExit(pid_, 30000), 0);
  }

  // Screen point of client point (x, y) of the back buffer.
  int ScreenX(int x) const { return client_.left + x; }
  int ScreenY(int y) const { return client_.top + 1 + y; }
  int VideoRowY() const { return ScreenY(kBarTop + 27); }
  int AudioRowY() const { return ScreenY(kBarTop + kWaveOffset + 27); }
  // Points on a row left of the bar, clear of the track labels: in no
  // segment, so the files go after the last one.
  int BesideX() const { return ScreenX(kBarLeft - 4); }
  int BesideVideoY() const { return ScreenY(kBarTop + 40); }
  int BesideAudioY() const { return ScreenY(kBarTop + kWaveOffset + 40); }

  void Drop(int x, int y, const std::vector<std::string>& files) { source_->Drop(x, y, files); }

  // Upper end of an up-down's range: the track's last position while it
  // is short.
  int UpDownUpper(int id) {
    for (const ControlFacts& c : driver().children(main_)) {
      if (c.id == id) return static_cast<int>(driver().send(c.hwnd, kUdmGetRange, 0, 0) & 0xFFFF);
    }
    ADD_FAILURE() << "no up-down " << id;
    return -1;
  }
  void WaitUpper(int id, int upper) {
    int seen = -1;
    try {
      WaitUntil([&] { return (seen = UpDownUpper(id)) == upper; }, 30000,
                "up-down " + std::to_string(id) + " up to " + std::to_string(upper));
    } catch (const E2eError& e) {
      throw E2eError(std::string(e.what()) + "; last seen " + std::to_string(seen));
    }
  }

  // The segments of a bar as drawn, left to right.
  std::vector<Span> Segments(bool audio) {
    const int y = ScreenY(kBarTop + 6 + (audio ? kWaveOffset : 0));
    // A cross-faded segment's slanted start reaches 5 pixels left.
    std::vector<Span> runs = Spans(ScreenRow(y, ScreenX(kBarLeft), ScreenX(kBarLeft + BarWidth())));
    for (Span& r : runs) {
      r.begin += kBarLeft;
      r.end += kBarLeft;
    }
    return runs;
  }
  // Colour of the middle of segment `run`'s thumbnail.
  unsigned ThumbnailColour(const Span& run) {
    return ScreenRow(ScreenY(kBarTop + 5 + 3 + 19), ScreenX(run.begin + 6 + 19), ScreenX(run.begin + 6 + 20))[0];
  }
  int BarWidth() const { return driver_screen_width_ - 270; }

  std::string FileMap(const std::string& name) const { return folder_->file("ファイルマップフォルダ/" + name); }

  std::unique_ptr<ProductFolder> folder_;
  int pid_ = 0;
  Hwnd main_ = 0;
  Rect client_;
  int driver_screen_width_ = 1920;
  std::unique_ptr<XdndSource> source_;
};

// The recorder's AVI files on the video row: one segment per drop of as many
// positions as the file has frames, its thumbnail, its sound as the
// element's sound; the same file again is the same element; the side of a
// segment's middle chooses before or after; a drop of several files lands
// in sorted order; a file of another type is refused.
TEST_F(EditorLoadTest, RecordingsOnTheVideoRowBecomeSegmentsWhereTheyAreDropped) {
  TempFolder media;
  const std::string a = media.path() + "/a.avi", b = media.path() + "/b.avi", c = media.path() + "/c.avi",
                    d = media.path() + "/d.avi", txt = media.path() + "/notes.txt";
  RecordingMake(a, "red", 20);
  RecordingMake(b, "lime", 30);
  RecordingMake(c, "blue", 10);
  RecordingMake(d, "yellow", 10);
  WriteFile(txt, "not a picture");
  Start();
  const int middle = kBarLeft + BarWidth() / 2;

  // First drop: one segment over the whole bar, selected (pink), with the
  // file's first frame as its thumbnail; the file's name in the position
  // texts.
  Drop(ScreenX(middle), VideoRowY(), {a});
  WaitUpper(kIdUpDown, 19);
  EXPECT_TEXT_EQ(driver().text(main_, kIdNowFile), "a.avi");
  std::vector<Span> segs = Segments(false);
  ASSERT_EQ(segs.size(), 1u) << segs;
  EXPECT_EQ(segs[0].colour, kPink);
  EXPECT_NEAR(segs[0].begin, kBarLeft, 1);
  EXPECT_NEAR(segs[0].end, kBarLeft + BarWidth(), 2);
  EXPECT_TRUE(Near(ThumbnailColour(segs[0]), 0xFF0000, 8)) << std::hex << ThumbnailColour(segs[0]);

  // Its sound, 44.1 kHz mono, is ffmpeg's decoding of the file's stereo.
  const std::vector<int16_t> sound = Samples(FileMap("Vemtra_Editor_LoadAviWaveDataP0.txt"));
  const std::vector<int16_t> expected = FfmpegMono(a);
  EXPECT_EQ(sound.size(), expected.size());
  EXPECT_GT(Peak(sound), 2000);
  EXPECT_LE(MaxDifference(sound, expected), 2);

  // Again, right of the segment's middle: a second segment after it, of the
  // same element (no second sound block).
  Drop(ScreenX(middle + 40), VideoRowY(), {a});
  WaitUpper(kIdUpDown, 39);
  EXPECT_FALSE(PathExists(FileMap("Vemtra_Editor_LoadAviWaveDataP1.txt")));
  segs = Segments(false);
  ASSERT_EQ(segs.size(), 2u) << segs;
  EXPECT_EQ(segs[1].colour, kPink);  // the new segment is selected
  EXPECT_NEAR(segs[1].begin - segs[0].begin, BarWidth() / 2, 2);

  // b.avi left of the first segment's middle: before it.
  Drop(ScreenX(segs[0].begin + (segs[0].end - segs[0].begin) / 2 - 30), VideoRowY(), {b});
  WaitUpper(kIdUpDown, 69);
  EXPECT_TEXT_EQ(driver().text(main_, kIdNowFile), "b.avi");

  // d.avi and c.avi together, beside the bar: after the last segment, in
  // sorted order.
  Drop(BesideX(), BesideVideoY(), {d, c});
  WaitUpper(kIdUpDown, 89);
  segs = Segments(false);
  ASSERT_EQ(segs.size(), 5u) << segs;
  const unsigned colours[] = {0x00FF00, 0xFF0000, 0xFF0000, 0x0000FF, 0xFFFF00};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_TRUE(Near(ThumbnailColour(segs[i]), colours[i], 8))
        << "segment " << i << ": " << std::hex << ThumbnailColour(segs[i]);
  }
  // Widths follow the lengths 30, 20, 20, 10, 10 of 90 positions.
  const int lengths[] = {30, 20, 20, 10, 10};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_NEAR(segs[i].end - segs[i].begin, BarWidth() * lengths[i] / 90, 3) << "segment " << i;
  }
  SaveScreenshotOf("timeline", client_.left, client_.top + kBarTop - 10, client_.right, client_.top + kBarTop + 150);

  // A text file is refused, and nothing changes.
  Drop(ScreenX(middle), VideoRowY(), {txt});
  MessageBoxFacts box = driver().waitMessageBox(pid_, 15000, "まちがいドロップ");
  EXPECT_TEXT_EQ(box.text, "（‘ v‘）/　ファイル形式とドロップする位置が違います。");
  driver().answer(box.hwnd, 1);
  EXPECT_EQ(UpDownUpper(kIdUpDown), 89);
  Close();
}

// Pictures ask for their duration in the parameter dialog and become
// segments of that length; "このあとすべて同じ時間にする" spares the
// question for the later ones. PNG, JPEG and GIF go through the conversion
// service.
TEST_F(EditorLoadTest, PicturesBecomeSegmentsOfTheDurationAsked) {
  TempFolder media;
  const std::string bmp = media.path() + "/p1.bmp", png = media.path() + "/p2.png", jpg = media.path() + "/p3.jpg",
                    gif = media.path() + "/p4.gif";
  RunCommand({"convert", "-size", "80x60", "xc:#FF8000", "BMP3:" + bmp}, 60000, false);
  RunCommand({"convert", "-size", "80x60", "xc:#00C0C0", png}, 60000, false);
  RunCommand({"convert", "-size", "80x60", "xc:#808000", "-quality", "95", jpg}, 60000, false);
  RunCommand({"convert", "-size", "80x60", "xc:#800080", gif}, 60000, false);
  Start();

  // The title tells what Cancel would give: the duration of the picture
  // before.
  auto answer = [&](const std::string& seconds, bool same, const std::string& before) {
    const Hwnd dlg = driver().waitWindow("NORMALDLG", "（‘ v‘）/　画像の時間", pid_, 30000);
    EXPECT_TEXT_EQ(driver().text(main_), "【画像の時間を指定できます。キャンセルなら" + before + "秒になります】");
    driver().setText(dlg, kHanyouNumber + 2, seconds);
    if (same) driver().click(dlg, kHanyouCheck + 4);
    driver().click(dlg, kHanyouOk);
    driver().waitGone(dlg);
  };

  // An empty project counts 60 positions per second.
  Drop(ScreenX(kBarLeft + 200), VideoRowY(), {bmp});
  answer("2", false, "5");
  WaitUpper(kIdUpDown, 119);
  EXPECT_TEXT_EQ(driver().text(main_, kIdNowFile), "p1.bmp");

  Drop(BesideX(), BesideVideoY(), {png});
  answer("1", true, "2");
  WaitUpper(kIdUpDown, 179);
  EXPECT_TEXT_EQ(driver().text(main_, kIdNowFile), "p2.png");

  // No question any more: both take one second.
  Drop(BesideX(), BesideVideoY(), {gif, jpg});
  WaitUpper(kIdUpDown, 299);
  EXPECT_EQ(driver().findWindow("NORMALDLG", "（‘ v‘）/　画像の時間", pid_), 0u);

  const std::vector<Span> segs = Segments(false);
  ASSERT_EQ(segs.size(), 4u) << segs;
  const unsigned colours[] = {0xFF8000, 0x00C0C0, 0x808000, 0x800080};
  const int lengths[] = {120, 60, 60, 60};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_TRUE(Near(ThumbnailColour(segs[i]), colours[i], 12))
        << "segment " << i << ": " << std::hex << ThumbnailColour(segs[i]);
    EXPECT_NEAR(segs[i].end - segs[i].begin, BarWidth() * lengths[i] / 300, 4) << "segment " << i;
  }

  // Pictures that cannot be read are told and add nothing; a PNG the service
  // cannot convert does not bring back the picture converted before it.
  WriteFile(media.path() + "/p5.bmp", "not a picture");
  WriteFile(media.path() + "/p6.png", "not a picture either");
  for (const char* name : {"/p5.bmp", "/p6.png"}) {
    SCOPED_TRACE(name);
    Drop(BesideX(), BesideVideoY(), {media.path() + name});
    MessageBoxFacts box = driver().waitMessageBox(pid_, 30000, "BmpLoad");
    EXPECT_EQ(box.text.rfind("画像ファイルの読み込みに失敗", 0), 0u) << box.text;
    driver().answer(box.hwnd, 1);
    driver().waitGone(box.hwnd);
    EXPECT_EQ(UpDownUpper(kIdUpDown), 299);
  }
  Close();
}

// Sound on the audio track: a WAV file, the sound of an AVI file dropped on
// the audio row, a WAV file dropped on the video row; compressed AVI sound
// (MP3, IMA and Microsoft ADPCM) decoded through the Audio Compression
// Manager to what ffmpeg decodes.
TEST_F(EditorLoadTest, SoundGoesToTheAudioTrackDecodedAsFfmpegDecodesIt) {
  TempFolder media;
  const std::string wav = media.path() + "/t1.wav", wav2 = media.path() + "/t2.wav", avi = media.path() + "/v.avi";
  Ffmpeg("-f lavfi -i sine=f=1000:r=44100:d=1 -ac 2 -c:a pcm_s16le '" + wav + "'");
  Ffmpeg("-f lavfi -i sine=f=440:r=44100:d=0.5 -c:a pcm_s16le '" + wav2 + "'");
  RecordingMake(avi, "red", 20);
  struct Compressed {
    const char* name;
    const char* codec;
    int tolerance;
  };
  const Compressed compressed[] = {
      {"mp3.avi", "-c:a libmp3lame -b:a 128k", 4},
      {"ima.avi", "-c:a adpcm_ima_wav", 64},
      {"msadpcm.avi", "-c:a adpcm_ms", 4},
  };
  for (const Compressed& c : compressed) RecordingMake(media.path() + "/" + c.name, "blue", 60, c.codec);
  Start();

  // One second of sound is 60 positions of an empty project.
  Drop(ScreenX(kBarLeft + 200), AudioRowY(), {wav});
  WaitUpper(kIdWaveUpDown, 59);
  EXPECT_TEXT_EQ(driver().text(main_, kIdNowWaveFile), "t1.wav");
  EXPECT_EQ(UpDownUpper(kIdUpDown), 0);  // the video track stays empty
  const std::vector<int16_t> sound = Samples(FileMap("Vemtra_Editor_LoadWaveWaveDataP0.txt"));
  EXPECT_EQ(sound.size(), 44100u);
  EXPECT_LE(MaxDifference(sound, FfmpegMono(wav)), 2);

  // An AVI on the audio row: its sound, as long as its 20 frames.
  Drop(BesideX(), BesideAudioY(), {avi});
  WaitUpper(kIdWaveUpDown, 79);
  EXPECT_EQ(UpDownUpper(kIdUpDown), 0);

  // A WAV on the video row goes to the audio track: half a second.
  Drop(ScreenX(kBarLeft + 200), VideoRowY(), {wav2});
  WaitUpper(kIdWaveUpDown, 109);
  EXPECT_EQ(UpDownUpper(kIdUpDown), 0);
  const std::vector<Span> audioSegs = Segments(true);
  ASSERT_EQ(audioSegs.size(), 3u) << audioSegs;
  // The AVI's strip starts with its first frame.
  const unsigned stripPicture = ScreenRow(ScreenY(kBarTop + kWaveOffset + 5 + 5 + 17), ScreenX(audioSegs[1].begin + 6 + 19),
                                          ScreenX(audioSegs[1].begin + 6 + 20))[0];
  EXPECT_TRUE(Near(stripPicture, 0xFF0000, 8)) << std::hex << stripPicture;

  // Compressed sound: each AVI's sound block against ffmpeg's decoding.
  int upper = 109;
  int slot = 3;
  for (const Compressed& c : compressed) {
    SCOPED_TRACE(c.name);
    const std::string path = media.path() + "/" + c.name;
    Drop(BesideX(), BesideAudioY(), {path});
    upper += static_cast<int>(ProbeMedia(path).first("video").frames);  // ffmpeg may add a frame
    WaitUpper(kIdWaveUpDown, upper);
    const std::vector<int16_t> decoded =
        Samples(FileMap("Vemtra_Editor_LoadWaveWaveDataP" + std::to_string(slot++) + ".txt"));
    const std::vector<int16_t> reference = FfmpegMono(path);
    EXPECT_NEAR(static_cast<double>(decoded.size()), static_cast<double>(reference.size()), 1.0);
    EXPECT_GT(Peak(decoded), 2000);
    EXPECT_LE(MaxDifference(decoded, reference), c.tolerance);
  }
  SaveScreenshotOf("audio", client_.left, client_.top + kBarTop - 10, client_.right, client_.top + kBarTop + 150);
  Close();
}

// A drop takes at most 50 files, the first 50 in sorted order; a track holds
// at most 50 segments.
TEST_F(EditorLoadTest, ADropTakesFiftyFilesAndATrackFiftySegments) {
  TempFolder media;
  const std::string one = media.path() + "/one.wav";
  Ffmpeg("-f lavfi -i sine=f=1000:r=44100:d=0.1 -c:a pcm_s16le '" + one + "'");
  std::vector<std::string> files;
  for (int i = 50; i >= 0; --i) {  // in reverse: the order is the editor's own
    char name[32];
    std::snprintf(name, sizeof name, "/w%02d.wav", i);
    std::filesystem::copy_file(one, media.path() + name);
    files.push_back(media.path() + name);
  }
  Start();

  // 0.1 s is 6 positions of an empty project: 50 files make 300.
  Drop(ScreenX(kBarLeft + 200), AudioRowY(), files);
  WaitUpper(kIdWaveUpDown, 299);
  EXPECT_TEXT_EQ(driver().text(main_, kIdNowWaveFile), "w49.wav");
  EXPECT_TRUE(PathExists(FileMap("Vemtra_Editor_LoadWaveWaveDataP49.txt")));
  EXPECT_FALSE(PathExists(FileMap("Vemtra_Editor_LoadWaveWaveDataP50.txt")));
  EXPECT_EQ(Segments(true).size(), 50u);

  Drop(BesideX(), BesideAudioY(), {one});
  MessageBoxFacts box = driver().waitMessageBox(pid_, 15000, "限界です。");
  EXPECT_TEXT_EQ(box.text, "<(_ _)> これ以上、区間を増やせません。");
  driver().answer(box.hwnd, 1);
  EXPECT_EQ(UpDownUpper(kIdWaveUpDown), 299);
  Close();
}

// Files removed at the end of a test, also when it fails.
struct RemovedAtEnd {
  std::string path;
  ~RemovedAtEnd() { std::filesystem::remove(path); }
};

// Files the editor cannot read whole: a damaged AVI (told, and the rest of
// the drop skipped), one whose video codec is not installed (the four
// boxes, the codec dialog whose pick is the render's codec, nothing added),
// one whose sound no installed driver decodes (told, added without sound).
// Then a file past 1 GB (OpenDML) loads with all its frames and shows its
// last one.
TEST_F(EditorLoadTest, FilesNotReadWholeAreToldAndABigOpenDmlFileLoads) {
  TempFolder media;
  const std::string damaged = media.path() + "/a-damaged.avi", good = media.path() + "/b-good.avi",
                    ffv1 = media.path() + "/ffv1.avi", aac = media.path() + "/aac.avi",
                    big = media.path() + "/big.avi";
  WriteFile(damaged, std::string("RIFF\x10\0\0\0AVI LIST", 16) + std::string(100, '\x7f'));
  RecordingMake(good, "red", 10);
  Ffmpeg("-f lavfi -i testsrc=s=160x120:r=30:d=1 -c:v ffv1 '" + ffv1 + "'");
  RecordingMake(aac, "lime", 30, "-c:a aac");
  // 180 uncompressed 1920 x 1080 frames: about 1.1 GB, the last 60 frames
  // a different colour.
  const RemovedAtEnd bigRemoved{big};
  Ffmpeg("-f lavfi -i color=c=0x336699:s=1920x1080:r=30:d=6 -vf \"drawbox=c=0xCC3300:t=fill:enable='gte(n,120)'\" "
         "-pix_fmt bgr24 -c:v rawvideo '" + big + "'");
  ASSERT_GT(std::filesystem::file_size(big), 1ull << 30);
  // The render's codec record of an earlier run: MRLE.
  std::string record(64, '\0');
  record[0] = 64;
  record.replace(16, 4, "MRLE");
  folder_ = std::make_unique<ProductFolder>("Vemtra");
  std::filesystem::create_directories(folder_->file("個人設定"));
  WriteFile(folder_->file("個人設定/CompDataSairoku.txt"), record);
  Start();
  EXPECT_TEXT_EQ(driver().text(main_, kIdCodecCode), "MRLE");
  auto nothingAdded = [&] {
    EXPECT_EQ(UpDownUpper(kIdUpDown), 0);
    for (const Span& span : Segments(false)) {  // only the drop hint's letters
      EXPECT_TRUE(span.colour != kPink && span.colour != 0x0064FF && span.colour != 0x00C8FF) << Segments(false);
    }
  };

  Drop(ScreenX(kBarLeft + 200), VideoRowY(), {good, damaged});
  MessageBoxFacts box = driver().waitMessageBox(pid_, 30000, "AVIFileOpen");
  EXPECT_TEXT_EQ(box.text, "open エラー");
  driver().answer(box.hwnd, 1);
  driver().waitGone(box.hwnd);
  nothingAdded();

  // The codec dialog starts from no codec: cancelled, the render has none;
  // a pick is the render's codec for this run (the stored record stays).
  for (int pick : {-1, 1}) {
    SCOPED_TRACE(pick);
    Drop(ScreenX(kBarLeft + 200), VideoRowY(), {ffv1});
    const char* texts[] = {
        "そのファイルを解凍するツールを検出できませんでした。",
        "コーデック=FFV1",
        "そのコーデックをインストール(無料)するか、別のコーデックに変換するかしてください。<(;_ _)>",
        "現在インストールされているコーデックは次のとおりです。FFV1",
    };
    for (const char* text : texts) {
      box = driver().waitMessageBox(pid_, 30000, "AVIFileOpen");
      EXPECT_TEXT_EQ(box.text, text);
      driver().answer(box.hwnd, 1);
      driver().waitGone(box.hwnd);
    }
    const Hwnd chooser = driver().waitWindow("#32770", "現在インストールされているコーデック", pid_, 30000);
    if (pick < 0) {
      driver().answer(chooser, 2);  // キャンセル
    } else {
      for (const ControlFacts& c : driver().children(chooser)) {
        if (c.id == 100) driver().send(c.hwnd, 0x014E, pick, 0);  // CB_SETCURSEL on the codec list
      }
      driver().click(chooser, 1);
    }
    driver().waitGone(chooser);
    EXPECT_TEXT_EQ(driver().text(main_, kIdCodecCode), pick < 0 ? "" : "ZMBV");
    nothingAdded();
  }
  EXPECT_EQ(ReadFile(folder_->file("個人設定/CompDataSairoku.txt")), record);

  // AAC sound: no driver decodes it; the video comes without sound.
  Drop(ScreenX(kBarLeft + 200), VideoRowY(), {aac});
  const std::pair<const char*, const char*> soundBoxes[] = {
      {"変換ストリームのオープンに失敗しました。", ""},
      {"DecodeToWave 失敗", ""},
      {"GetAudioData エラー", "AVIFileOpen"},
  };
  for (const auto& [text, title] : soundBoxes) {
    box = driver().waitMessageBox(pid_, 30000);
    EXPECT_TEXT_EQ(box.text, text);
    EXPECT_TEXT_EQ(box.title, title);
    driver().answer(box.hwnd, 1);
    driver().waitGone(box.hwnd);
  }
  const int aacFrames = static_cast<int>(ProbeMedia(aac).first("video").frames);
  WaitUpper(kIdUpDown, aacFrames - 1);
  EXPECT_FALSE(PathExists(FileMap("Vemtra_Editor_LoadAviWaveDataP0.txt")));

  // The big file after it: all its frames, its first as the thumbnail.
  Drop(BesideX(), BesideVideoY(), {big});
  WaitUpper(kIdUpDown, aacFrames + 179);
  std::vector<Span> segs = Segments(false);
  ASSERT_EQ(segs.size(), 2u) << segs;
  EXPECT_TRUE(Near(ThumbnailColour(segs[1]), 0x336699, 8)) << std::hex << ThumbnailColour(segs[1]);
  // The video knob dragged past the bar's end: the last frame.
  const int knobY = ScreenY(354 + 20);
  driver().drag(ScreenX(segs[1].begin), knobY, ScreenX(kBarLeft + BarWidth() + 60), knobY, 10);
  const std::string last = std::to_string(aacFrames + 179);
  WaitUntil([&] { return driver().text(main_, kIdKoma) == last; }, 15000, "position " + last);
  // The preview corner shows the last frame's colour.
  WaitUntil([&] { return Near(ScreenRow(ScreenY(150), ScreenX(200), ScreenX(201))[0], 0xCC3300, 8); }, 15000,
            "the last frame in the preview");
  EXPECT_TEXT_EQ(driver().text(main_, kIdGoukei), "00:00:07");
  SaveScreenshotOf("last-frame", client_.left, client_.top, client_.right, client_.bottom);
  Close();
}

}  // namespace
