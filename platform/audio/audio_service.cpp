#include "platform/audio/audio_service.h"

#include <optional>

#include "platform/core/world.h"

namespace td {

AudioService::AudioService(World& world) : world_(world), device_(std::make_unique<HeadlessAudioDevice>()) {}

AudioService::~AudioService() = default;

AudioClipRef AudioService::clip(const std::string& contentPath) {
  if (auto it = clips_.find(contentPath); it != clips_.end()) return it->second;
  const std::optional<std::string> bytes = world_.content().read(contentPath);
  if (!bytes) throw AudioError(contentPath + ": no such sound file in the content folder");
  AudioClipRef c = AudioClip::fromBytes(*bytes, contentPath);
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
