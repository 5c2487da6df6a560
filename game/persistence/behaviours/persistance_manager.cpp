#include "game/persistence/behaviours/persistance_manager.h"

#include "game/persistence/binary_serializer.h"
#include "game/persistence/save_writer.h"
#include "game/session/game_session.h"
#include "platform/audio/audio_source.h"
#include "platform/core/world.h"

void PersistanceManager::reflect(td::Reflect<PersistanceManager>& r) {
  r.field("_punch", &PersistanceManager::_punch)
      .field("_click", &PersistanceManager::_click)
      .op("NormalClick", &PersistanceManager::NormalClick)
      .op("BuyButtons", &PersistanceManager::BuyButtons)
      .op("SaveNow", &PersistanceManager::SaveNow);
}
TD_DEFINE_COMPONENT(PersistanceManager)

namespace {
// The save store logs through one sink for the whole process; the instance that set it clears it.
const PersistanceManager* sinkOwner = nullptr;
}  // namespace

PersistanceManager* PersistanceManager::Instance(td::World& w) {
  return GameSession::of(w).persistent.get();
}

PersistanceManager::PersistanceManager() = default;

PersistanceManager::PersistanceManager(const PersistanceManager& o)
    : td::Behaviour(o), carData(o.carData), _punch(o._punch), _click(o._click) {}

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
  writer_ = std::make_unique<SaveWriter>();
  // Where the player is going next is worth more than a second's wait.
  levelFinished_ = session.levelFinished.subscribe([this] { SaveNow(); });
  w.keepOnLoad(&object());
}

void PersistanceManager::onStarted() {
  startRoutine(SavingInGaps());
}

td::Routine PersistanceManager::SavingInGaps() {
  while (true) {
    SaveNow();
    co_await td::WaitSeconds{1};
  }
}

void PersistanceManager::SaveNow() {
  if (!writer_) return;
  reportSaves();
  if (auto save = BinarySerializer::Prepare(carData, kFileName)) writer_->submit(std::move(*save));
  if (waitForEachSave) WaitForSaves();
}

void PersistanceManager::SaveOther(std::optional<PendingSave> save) {
  if (!save) return;
  if (!writer_) {
    BinarySerializer::Report(BinarySerializer::Write(*save));
    return;
  }
  reportSaves();
  writer_->submit(std::move(*save));
  if (waitForEachSave) WaitForSaves();
}

void PersistanceManager::WaitForSaves() {
  if (!writer_) return;
  writer_->flush();
  reportSaves();
}

void PersistanceManager::reportSaves() {
  for (const SaveOutcome& outcome : writer_->takeOutcomes()) BinarySerializer::Report(outcome);
}

void PersistanceManager::onAppQuit() {
  SaveNow();
  WaitForSaves();
}

void PersistanceManager::onAppBackground() {
  // The system may end the app from here without a quit.
  SaveNow();
  WaitForSaves();
}

void PersistanceManager::onDestroyed() {
  release();
}

PersistanceManager::~PersistanceManager() {
  release();
}

void PersistanceManager::release() {
  levelFinished_.reset();
  // Writes what still waits before the files' folder may go.
  writer_.reset();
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
