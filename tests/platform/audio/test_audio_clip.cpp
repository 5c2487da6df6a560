// Clips: the formats we ship (WAV, OGG), refusal of files that are no sound, and the mixdown of surround.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "tests/support/temp_dir.h"

namespace {

// Writes `frames` of a 440 Hz tone in `channels` channels with libsndfile.
void writeSound(const std::filesystem::path& file, int format, int channels, int rate, int frames) {
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = rate;
  info.format = format;
  SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
  // A fatal assertion leaves this helper only, so the calling test goes on. With no handle to ask,
  // sf_strerror(nullptr) gives the error of the failed open.
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  std::vector<float> data(static_cast<size_t>(frames * channels));
  // Samples are interleaved: frame i of channel c sits at i * channels + c. The first channel
  // peaks at 0.5 and the others at 0.25, so the channels differ.
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      data[static_cast<size_t>(i * channels + c)] =
          0.5f * std::sin(2 * 3.14159f * 440 * static_cast<float>(i) / static_cast<float>(rate)) *
          (c == 0 ? 1 : 0.5f);
  sf_writef_float(f, data.data(), frames);
  // Closing completes the header and flushes the data, so it has to happen before the file is
  // loaded.
  sf_close(f);
}

TEST(AudioClip, ReadsTheShippedWav) {
  auto clip = td::AudioClip::load(std::filesystem::path(TUGDOLL_CONTENT_DIR) / "sounds/click.wav",
                                  "sounds/click.wav");
  EXPECT_EQ(clip->name(), "sounds/click.wav");
  EXPECT_GT(clip->frames(), 0);
  EXPECT_GT(clip->length(), 0.0);
  EXPECT_LT(clip->length(), 2.0);
}

TEST(AudioClip, ReadsOggAndWavOfEveryLayoutWeKeep) {
  testsupport::TempDir dir{"audio"};
  struct Case {
    const char* file;
    int format, channels, rate, frames;
    // What the loader should hold afterwards: mono and stereo stay as they are, six channels
    // become one.
    int keptChannels;
  } cases[] = {
      {"mono.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 44100, 22050, 1},
      {"stereo.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 48000, 4800, 2},
      {"stereo.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 22050, 2205, 2},
      {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 8000, 800, 1},
      {"surround.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 6, 44100, 441, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    writeSound(dir.path() / c.file, c.format, c.channels, c.rate, c.frames);
    auto clip = td::AudioClip::load(dir.path() / c.file, c.file);
    EXPECT_EQ(clip->channels(), c.keptChannels);
    EXPECT_EQ(clip->sampleRate(), c.rate);
    EXPECT_EQ(clip->frames(), c.frames);
    // The length is in seconds: 4800 frames at 48000 Hz make 0.1.
    EXPECT_NEAR(clip->length(), static_cast<double>(c.frames) / c.rate, 1e-9);
    // A tone, not silence: the decode kept the signal.
    int16_t peak = 0;
    // Full scale is 32767, so a 0.5 tone peaks near 16383. Even a plain average of the six
    // surround channels, (0.5 + 5 * 0.25) / 6, would peak near 9500, so 3000 leaves room for lossy
    // coding.
    for (int16_t s : clip->samples()) peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(s)));
    EXPECT_GT(peak, 3000);
  }
}

TEST(AudioClip, RefusesFilesThatAreNoSound) {
  testsupport::TempDir dir{"audio"};
  dir.write("text.wav", "this is not a sound file at all");
  dir.write("empty.ogg", "");
  // missing.wav is never written, so it covers the failure to open, next to wrong content and no
  // content.
  for (const char* name : {"text.wav", "empty.ogg", "missing.wav"}) {
    SCOPED_TRACE(name);
    try {
      td::AudioClip::load(dir.path() / name, std::string("sounds/") + name);
      FAIL() << "loaded";
    } catch (const td::AudioError& e) {
      const std::string what = e.what();
      // rfind from position 0 can only match at the start, so this is a prefix test: the message
      // opens with the name passed to load, not the path on disk, and stays on one line.
      EXPECT_EQ(what.rfind(std::string("sounds/") + name + ": ", 0), 0u) << what;
      EXPECT_EQ(what.find('\n'), std::string::npos);
    }
  }
}

}  // namespace
