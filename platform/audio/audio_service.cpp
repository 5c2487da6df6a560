#include "platform/audio/audio_service.h"

#include <filesystem>

#include "platform/core/world.h"

namespace td {

AudioService::AudioService(World& world) : world_(world), device_(std::make_unique<HeadlessAudioDevice>()) {}

AudioService::~AudioService() = default;

AudioClipRef AudioService::clip(const std::string& contentPath) {
  if (auto it = clips_.find(contentPath); it != clips_.end()) return it->second;
  const std::filesystem::path file = std::filesystem::path(world_.contentDir()) / contentPath;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec))
    throw AudioError(contentPath + ": no such sound file in the content folder");
  AudioClipRef c = AudioClip::load(file, contentPath);
  clips_.emplace(contentPath, c);
  return c;
}

void AudioService::setDevice(std::unique_ptr<AudioDevice> device) {
  device_ = std::move(device);
  ++generation_;
}

void AudioService::draw() {
  device_->advance(world_.time().unscaledDeltaTime);
}

}  // namespace td
