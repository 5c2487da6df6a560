/*
 * Turns sound files, from disk or from memory, into clips of interleaved 16-bit samples. Both
 * entry points open a libsndfile handle and pass it to decode(), which checks the header, reads
 * all frames and folds surround sound to mono. The AudioClip constructor then checks the result
 * again, so clips built directly from samples obey the same channel and rate rules. Failures leave
 * as AudioError with the clip's name in front.
 */
#include "platform/audio/audio_clip.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace td {

AudioClip::AudioClip(std::string name, int channels, int sampleRate, std::vector<int16_t> samples)
    : name_(std::move(name)), channels_(channels), sampleRate_(sampleRate), samples_(std::move(samples)) {
  // Channels and rate must be non-zero, because frames() and length() divide by them, as does the
  // modulo below.
  if (channels_ != 1 && channels_ != 2)
    throw AudioError(name_ + ": " + std::to_string(channels_) + " channels, expects 1 or 2");
  if (sampleRate_ <= 0)
    throw AudioError(name_ + ": sample rate " + std::to_string(sampleRate_) + " is not positive");
  // Stereo samples come in pairs: 7 samples with 2 channels would leave half a frame.
  if (samples_.size() % static_cast<size_t>(channels_) != 0)
    throw AudioError(name_ + ": samples end inside a frame");
}

namespace {
struct SndFileCloser {
  void operator()(SNDFILE* f) const { sf_close(f); }
};

// The bytes of a sound file read as one by the decoder.
struct MemoryFile {
  const std::string& bytes;
  sf_count_t at = 0;

  static sf_count_t size(void* self) {
    return static_cast<sf_count_t>(static_cast<MemoryFile*>(self)->bytes.size());
  }
  static sf_count_t seek(sf_count_t offset, int whence, void* self) {
    auto* m = static_cast<MemoryFile*>(self);
    const sf_count_t end = size(self);
    sf_count_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? m->at + offset : end + offset;
    // The end itself is a valid position, where reads return 0. A refused seek leaves the position
    // as it was.
    if (to < 0 || to > end) return -1;
    m->at = to;
    return to;
  }
  static sf_count_t read(void* out, sf_count_t count, void* self) {
    auto* m = static_cast<MemoryFile*>(self);
    // Clamps to what is left: with 10 bytes, position 8 and a count of 4, it copies 2.
    const sf_count_t n = std::min(count, size(self) - m->at);
    if (n <= 0) return 0;
    std::memcpy(out, m->bytes.data() + m->at, static_cast<size_t>(n));
    m->at += n;
    return n;
  }
  static sf_count_t write(const void*, sf_count_t, void*) { return 0; }
  static sf_count_t tell(void* self) { return static_cast<MemoryFile*>(self)->at; }
};

}  // namespace

std::shared_ptr<const AudioClip> AudioClip::load(const std::filesystem::path& file, std::string name) {
  SF_INFO info{};
  std::unique_ptr<SNDFILE, SndFileCloser> f(sf_open(file.c_str(), SFM_READ, &info));
  // No handle exists after a failed open, so the reason is asked for with a null one.
  if (!f) throw AudioError(name + ": cannot read the sound (" + sf_strerror(nullptr) + ")");
  return decode(f.get(), info, std::move(name));
}

std::shared_ptr<const AudioClip> AudioClip::fromBytes(const std::string& bytes, std::string name) {
  SF_VIRTUAL_IO io{&MemoryFile::size, &MemoryFile::seek, &MemoryFile::read, &MemoryFile::write,
                   &MemoryFile::tell};
  // Holds a reference to `bytes` and is used by the decoder through a pointer, so it must be
  // declared before f and outlive it.
  MemoryFile m{bytes};
  SF_INFO info{};
  std::unique_ptr<SNDFILE, SndFileCloser> f(sf_open_virtual(&io, SFM_READ, &info, &m));
  if (!f) throw AudioError(name + ": cannot read the sound (" + sf_strerror(nullptr) + ")");
  return decode(f.get(), info, std::move(name));
}

std::shared_ptr<const AudioClip> AudioClip::decode(SNDFILE* file, const SF_INFO& info, std::string name) {
  SNDFILE* f = file;
  if (info.channels < 1 || info.samplerate <= 0)
    throw AudioError(name + ": the sound has no channels or no sample rate");
  // Checked before the buffer is allocated, since the header's count sets its size. At 44100 Hz
  // the limit is 1200 * 44100 = 52,920,000 frames.
  if (info.frames < 0 || static_cast<double>(info.frames) > kMaxSeconds * info.samplerate)
    throw AudioError(name + ": the sound is longer than " +
                     std::to_string(static_cast<int>(kMaxSeconds / 60)) + " minutes");

  // Float files hold -1..1; without this they would read as silence.
  sf_command(f, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
  const int ch = info.channels;
  std::vector<int16_t> raw(static_cast<size_t>(info.frames) * static_cast<size_t>(ch));
  const sf_count_t got = sf_readf_short(f, raw.data(), info.frames);
  if (got < 0) throw AudioError(name + ": cannot decode the sound");
  // The decoder may deliver fewer frames than the header states; only those really read are kept.
  raw.resize(static_cast<size_t>(got) * static_cast<size_t>(ch));

  if (ch <= 2) return std::make_shared<AudioClip>(std::move(name), ch, info.samplerate, std::move(raw));

  // Surround files are rare in a phone game; one channel keeps every frame's content.
  std::vector<int16_t> mono(static_cast<size_t>(got));
  for (size_t i = 0; i < mono.size(); ++i) {
    int sum = 0;
    for (int c = 0; c < ch; ++c) sum += raw[i * static_cast<size_t>(ch) + static_cast<size_t>(c)];
    // The average of 16-bit values fits 16 bits again: six channels with 600 in one and 0 in the
    // others give 100.
    mono[i] = static_cast<int16_t>(sum / ch);
  }
  return std::make_shared<AudioClip>(std::move(name), 1, info.samplerate, std::move(mono));
}

}  // namespace td
