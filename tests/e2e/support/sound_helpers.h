// Sound for the tests: what "the computer plays" is whatever is played into
// the null sink vsink, whose monitor is the recorder's default source.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vemtra_e2e {

class ChildProcess;

// Writes a 16-bit PCM WAV file with a sine tone (the same in every channel).
void WriteToneWav(const std::string& path, double frequency_hz, double seconds, int channels = 2,
                  int sample_rate = 44100, double amplitude = 0.5);

// Plays a WAV file into vsink and returns when it has been played.
void PlayIntoSink(const std::string& wav_path);

// Plays a WAV file into vsink in the background until stop() or the end of
// this object.
class SinkPlayer {
 public:
  explicit SinkPlayer(const std::string& wav_path);
  ~SinkPlayer();
  void stop();

 private:
  std::unique_ptr<ChildProcess> process_;
};

// Records what is played into vsink (its monitor) as 44.1 kHz 16-bit mono
// from construction until stop() or the end of this object.
class SinkRecorder {
 public:
  explicit SinkRecorder(const std::string& raw_path);
  ~SinkRecorder();
  // Ends the recording and returns its samples.
  std::vector<int16_t> stop();

 private:
  std::string path_;
  std::unique_ptr<ChildProcess> process_;
};

// Seconds of `samples` (44.1 kHz mono) in which a tone of `frequency_hz`
// is clearly heard: 20 ms blocks whose power at that frequency is at least
// `min_level` (of full scale, as an amplitude) and 30 % of the block's.
double ToneSeconds(const std::vector<int16_t>& samples, double frequency_hz, double min_level = 0.02);
// Time of the first and after the last such block, -1 when none.
std::pair<double, double> ToneSpan(const std::vector<int16_t>& samples, double frequency_hz, double min_level = 0.02);

}  // namespace vemtra_e2e
