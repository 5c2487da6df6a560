#include "game/persistence/behaviours/persistance_manager.h"

#include "game/persistence/binary_serializer.h"
#include "platform/audio/audio_source.h"
#include "platform/core/world.h"

void PersistanceManager::reflect(td::Reflect<PersistanceManager>& r) {
  // The two flags are run state, false at every start of the app, so content cannot set them.
  r.field("_punch", &PersistanceManager::_punch)
      .field("_click", &PersistanceManager::_click)
      .op("NormalClick", &PersistanceManager::NormalClick)
      .op("BuyButtons", &PersistanceManager::BuyButtons);
}
TD_DEFINE_COMPONENT(PersistanceManager)

void PersistanceManager::onCreated() {
  if (instance_) {
    // The main menu has been entered before: the first instance keeps the game state.
    world().destroy(&object());
    return;
  }
  instance_ = this;
  td::World& w = world();
  BinarySerializer::SetLogSink([&w](std::string_view line) { w.log().write(line); });
  carData = BinarySerializer::Load<CarIndexData>(kFileName);
  w.keepOnLoad(&object());
}

void PersistanceManager::onStarted() {
  startRoutine(SavingInGaps());
}

td::Routine PersistanceManager::SavingInGaps() {
  while (true) {
    BinarySerializer::Save(carData, kFileName);
    co_await td::WaitSeconds{1};
  }
}

void PersistanceManager::onAppQuit() {
  if (instance_.get() == this) BinarySerializer::Save(carData, kFileName);
}

void PersistanceManager::onDestroyed() {
  release();
}

PersistanceManager::~PersistanceManager() {
  release();
}

void PersistanceManager::release() {
  if (instance_.raw() != this) return;
  instance_.reset();
  // The sink refers to this world, which may go away with this object.
  BinarySerializer::SetLogSink({});
}

void PersistanceManager::NormalClick() {
  playThroughSource(_click);
}

void PersistanceManager::BuyButtons() {
  playThroughSource(_punch);
}

void PersistanceManager::playThroughSource(const td::AudioClipRef& clip) {
  auto* source = getComponent<td::AudioSource>();
  if (!source) return;
  source->setClip(clip);
  source->play();
}
