// PersistanceManager: the one object that lives for the whole run. Holds the game-state record in
// memory, saves it every second of game time and at quit, and plays the two interface sounds.
#pragma once

#include "game/persistence/car_index_data.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"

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

  void onCreated() override;
  void onStarted() override;
  void onAppQuit() override;
  void onDestroyed() override;
  /// A world that is torn down frees its objects without destroying them first.
  ~PersistanceManager() override;
  PersistanceManager() = default;
  PersistanceManager(const PersistanceManager&) = default;

  static constexpr const char* kFileName = "cardata";

 private:
  td::Routine SavingInGaps();
  void playThroughSource(const td::AudioClipRef& clip);
  void release();
};
