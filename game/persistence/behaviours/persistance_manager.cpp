#include "game/persistence/behaviours/persistance_manager.h"

#include "game/persistence/binary_serializer.h"
#include "game/session/game_session.h"
#include "platform/audio/audio_source.h"
#include "platform/core/world.h"

void PersistanceManager::reflect(td::Reflect<PersistanceManager>& r) {
  r.field("_punch", &PersistanceManager::_punch)
      .field("_click", &PersistanceManager::_click)
      .op("NormalClick", &PersistanceManager::NormalClick)
      .op("BuyButtons", &PersistanceManager::BuyButtons);
}
TD_DEFINE_COMPONENT(PersistanceManager)

namespace {
// The save store logs through one sink for the whole process; the instance that set it clears it.
const PersistanceManager* sinkOwner = nullptr;
}  // namespace

PersistanceManager* PersistanceManager::Instance(td::World& w) {
  return GameSession::of(w).persistent.get();
}

void PersistanceManager::onCreated() {
  td::World& w = world();
  GameSession& session = GameSession::of(w);
  if (session.persistent) {
    // The main menu has been entered before: the first instance keeps the game state.
    w.destroy(&object());
    return;
  }
  session.persistent = this;
  BinarySerializer::SetLogSink([&w](std::string_view line) { w.log().write(line); });
  sinkOwner = this;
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
  if (Instance(world()) == this) BinarySerializer::Save(carData, kFileName);
}

void PersistanceManager::onDestroyed() {
  release();
}

PersistanceManager::~PersistanceManager() {
  release();
}

void PersistanceManager::release() {
  if (sinkOwner != this) return;
  sinkOwner = nullptr;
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
