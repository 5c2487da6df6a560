// PersistanceManager: the one object that lives for the whole run. Holds the game-state record in
// memory, saves it every second of game time, at once after a purchase or a finished level, and at
// quit and on going to the background, and plays the two interface sounds. The writing happens on a
// thread of its own; only quitting and going to the background wait for it.
#pragma once

#include <memory>
#include <optional>

#include "game/persistence/binary_serializer.h"
#include "game/persistence/car_index_data.h"
#include "game/session/game_event.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"

class SaveWriter;

class PersistanceManager : public td::Behaviour {
  TD_COMPONENT(PersistanceManager)
 public:
  /// The world's live instance, or nullptr before the first one is created (and after it is gone).
  static PersistanceManager* Instance(td::World& w);

  CarIndexData carData;
  td::AudioClipRef _punch;
  td::AudioClipRef _click;

  /// The click sound: ordinary button presses.
  void NormalClick();
  /// The punch sound: purchases, level moves and revives.
  void BuyButtons();
  /// Saves the record now rather than at the next periodic save (after a purchase); returns at once.
  void SaveNow();
  /// Writes another record's save on the same thread, so that it too never holds up a frame and is on
  /// the device when quitting or going to the background returns; returns at once. Nothing to save:
  /// nothing happens.
  void SaveOther(std::optional<PendingSave> save);
  /// Returns once every save asked for so far has reached the device, or failed.
  void WaitForSaves();

  void onCreated() override;
  void onStarted() override;
  void onAppQuit() override;
  void onAppBackground() override;
  void onDestroyed() override;
  /// A world that is torn down frees its objects without destroying them first.
  ~PersistanceManager() override;
  PersistanceManager();
  /// A copy has the configuration, not the writer or the subscriptions.
  PersistanceManager(const PersistanceManager& o);

  static constexpr const char* kFileName = "cardata";
  /// Each save is waited for, so that what it logs lands in the frame that made it: for headless runs,
  /// whose frames do not keep to the clock and whose output must be the same every time.
  static inline bool waitForEachSave = false;

 private:
  td::Routine SavingInGaps();
  void playThroughSource(const td::AudioClipRef& clip);
  /// Logs what the writer reported since the last time.
  void reportSaves();
  void release();

  std::unique_ptr<SaveWriter> writer_;
  Subscription levelFinished_;
};
