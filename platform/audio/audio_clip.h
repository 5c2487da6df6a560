// Sound clips: whole files (WAV, OGG and the other formats libsndfile reads) decoded once into 16-bit
// samples, named by their path in the content folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/reflection.h"

struct sf_private_tag;
struct SF_INFO;

namespace td {

/// A sound file that cannot be used; the message names the file and the reason.
class AudioError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class AudioClip {
 public:
  /// Longest clip we decode, so that a bad file cannot eat the memory.
  static constexpr double kMaxSeconds = 20 * 60;

  /// `samples` are interleaved, `channels` (1 or 2) per frame.
  AudioClip(std::string name, int channels, int sampleRate, std::vector<int16_t> samples);

  /// Decodes `file`; `name` is how content and records call it ("sounds/click.wav"). Throws AudioError.
  /// More than two channels are mixed down to one.
  static std::shared_ptr<const AudioClip> load(const std::filesystem::path& file, std::string name);
  /// The same from the bytes of a sound file.
  static std::shared_ptr<const AudioClip> fromBytes(const std::string& bytes, std::string name);

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int sampleRate() const { return sampleRate_; }
  int64_t frames() const { return static_cast<int64_t>(samples_.size()) / channels_; }
  /// Seconds at pitch 1.
  double length() const { return static_cast<double>(frames()) / sampleRate_; }
  const std::vector<int16_t>& samples() const { return samples_; }

 private:
  static std::shared_ptr<const AudioClip> decode(sf_private_tag* file, const SF_INFO& info, std::string name);
  std::string name_;
  int channels_;
  int sampleRate_;
  std::vector<int16_t> samples_;
};

/// What components hold: shared, immutable, empty for "no clip".
using AudioClipRef = std::shared_ptr<const AudioClip>;

/// Clips named in content by their path in the content folder ("sounds/click.wav"); null for none.
template <>
struct FieldTraits<AudioClipRef> {
  static void read(const nlohmann::json& j, AudioClipRef& out, LoadContext& ctx);
};

}  // namespace td
