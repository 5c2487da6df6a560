// GameSession: the game-wide state of one world. The run's flags keep the names the game has always
// used for them; they start at the values of a fresh start of the app whenever a world is made, and
// survive scene loads. New code subscribes to the session's events instead of watching the flags.
#pragma once

#include <memory>

#include "game/session/game_event.h"
#include "platform/core/handle.h"
#include "platform/core/system.h"

namespace td {
class Object;
class Preferences;
class World;
}  // namespace td
class PersistanceManager;
class AudioManager;

/// A bool that tells its event each time it goes from false to true.
class RisingFlag {
 public:
  explicit RisingFlag(GameEvent<>& rises) : rises_(rises) {}
  RisingFlag(const RisingFlag&) = delete;
  RisingFlag& operator=(const RisingFlag&) = delete;
  RisingFlag& operator=(bool v) {
    const bool rose = v && !value_;
    value_ = v;
    if (rose) rises_.emit();
    return *this;
  }
  operator bool() const { return value_; }

 private:
  bool value_ = false;
  GameEvent<>& rises_;
};

class GameSession final : public td::System {
 public:
  static constexpr td::ServicePlace kPlace = td::ServicePlace::Library;

  explicit GameSession(td::World& world);
  ~GameSession() override;
  /// The world's session, made on first use.
  static GameSession& of(td::World& w);

  /// The character's layer in normal play ("Character" in physics.json).
  int characterLayer();
  /// The character's layer while the bubble is up, and of every fresh character ("CharacterInBubble").
  int bubbleLayer();
  /// Where a part of the character belongs now: the bubble's layer while the bubble is up.
  int partLayer() { return isBubbleEnabled ? bubbleLayer() : characterLayer(); }

  // Events, told at the moment they happen.
  /// The character died: `KillPlayer` went up.
  GameEvent<> playerKilled;
  /// The character reached the goal.
  GameEvent<> levelFinished;
  /// A new character is in the level and bound to it (the first one and every revive); its root.
  GameEvent<td::Object&> characterSpawned;

  /// The character is dead. Set by a breaking neck and by hazards; cleared by every new character.
  RisingFlag KillPlayer{playerKilled};
  /// The game is paused (time scale 0).
  bool GameIsPaused = false;
  /// True exactly while a bubble object is active.
  bool isBubbleEnabled = false;
  /// The bubble's duration in seconds; each character's bubble sets it from the saved upgrade.
  float HowLongDoYouWantTheBubble = 4.15f;
  /// A vehicle is out and has not started to leave.
  bool _isCarEnabled = false;
  /// Stay time in seconds of the latest vehicle created.
  float _howLongItWillStay = 0;
  /// The current level was restarted: coin sources release no coins until the next level.
  bool MakeCoinsZero = false;
  /// The main menu is being entered from the store.
  bool FromShop = false;

  /// The persistent object, once the main menu has made it (PersistanceManager::Instance).
  td::Handle<PersistanceManager> persistent;
  /// The music player, once its scene has made it (AudioManager::audioInstance).
  td::Handle<AudioManager> music;

  /// The key-value preferences of the data folder, one store for the run: two stores of the same file
  /// would each write back their own keys and lose the other's. nullptr without a data folder.
  td::Preferences* preferences();

 private:
  int layerNamed(const char* name, int& cached);

  td::World& world_;
  std::unique_ptr<td::Preferences> preferences_;
  int characterLayer_ = -1, bubbleLayer_ = -1;
};
