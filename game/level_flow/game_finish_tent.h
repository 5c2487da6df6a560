// GameFinishTent: the goal of a level. When the living character enters its trigger area it takes the
// player's control away, lets the character float, records the next level, writes a praise text and
// builds up the finish presentation.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/core/routine.h"

namespace td {
class Text;
}  // namespace td
class Effector_Object;
class HeartlyHappy;

class GameFinishTent : public td::Behaviour {
  TD_COMPONENT(GameFinishTent)
 public:
  /// The praise words, picked uniformly; the label shows "-" + word + "<sprite=" + 0..9 + ">".
  static constexpr std::array<std::string_view, 22> kPraiseWords = {
      "extraordinary", "cool",       "thug life",    "awesome",      "terrific",    "out standing",
      "Nice",          "jolly",      "superb",       "fabulous",     "glorious",    "fantastic",
      "amazing",       "incredible", "unbelievable", "staggering",   "magnificent", "real boner",
      "Boner",         "wonderful",  "bone-tastic",  "mind-boggling"};
  /// Pictures 0..kPraisePictures-1 of the label's sprite set.
  static constexpr int kPraisePictures = 10;

  /// The finish presentation, shown one per frame after arrival.
  std::vector<td::Handle<td::Object>> _FinishObjects;
  /// Effects shown all at once on arrival.
  std::vector<td::Handle<td::Object>> _particles;
  /// In-play objects hidden on arrival.
  std::vector<td::Handle<td::Object>> _FinishDisableObjects;
  td::Handle<Effector_Object> _cursor;
  td::Handle<HeartlyHappy> _hh;
  /// The character has arrived.
  bool PlayerTriggerEnter = false;
  td::Handle<td::Text> _achievementText;
  /// The praise text has been written in this level.
  bool TextChangedOnce = false;
  /// The object of the cursor line.
  td::Handle<td::Object> Line;

  /// Finds the current character's face and the cursor; called at start and after every spawn.
  void AddThings();
  /// "-" + word + "<sprite=" + picture + ">".
  static std::string PraiseText(int wordIndex, int picture);

  void onStarted() override;
  void onFrame() override;
  void onTriggerEnter(td::Collider2D& other) override;

 private:
  td::Routine EnablingSlowly();
};
