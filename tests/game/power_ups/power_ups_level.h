// Level 1 as shipped, entered from the menu, with short ways to the character, the cursor, the saved
// game state and the two countdown bars.
#pragma once

#include <string>

#include "game/level_flow/game_manager.h"
#include "game/persistence/behaviours/persistance_manager.h"
#include "game/player/effector_object.h"
#include "game/player/joint_break.h"
#include "game/power_ups/power_up_sliders.h"
#include "platform/physics/hinge_joint_2d.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "tests/support/game_world.h"

namespace powerups {

inline constexpr const char* kBubbleBar = "LevelControls/HudCanvas/HUD/BubbleSlider";
inline constexpr const char* kCarBar = "LevelControls/HudCanvas/HUD/CarSlider";

struct Level {
  Level() {
    if (!w.enterFromMenu("Level 1")) throw std::runtime_error(w->failure());
    w.seconds(2);  // landed
  }
  CarIndexData& data() { return PersistanceManager::Instance(*w)->carData; }
  Effector_Object& cursor() { return w.get<Effector_Object>("Effector"); }
  td::Object& character() { return *w.get<GameManager>("GameManager")._player; }
  td::Object& torso() { return *character().findChild("Torso"); }
  td::Object& bubble() { return *torso().child(0); }
  td::Slider& bar(const char* path) { return w.get<td::Slider>(path); }
  PowerUpSliders& barScript(const char* path) { return w.get<PowerUpSliders>(path); }
  /// A part of a bar, shown or not.
  td::Object& barPart(const char* path, const char* part) { return *w.obj(path).findChild(part); }
  td::Image& fill(const char* path) { return *barPart(path, "Fill").getComponent<td::Image>(); }
  /// The break forces of the limbs the cursor drives: all unbreakable, or all their own.
  bool limbsAll(bool unbreakable) {
    bool all = true;
    for (auto& jb : cursor()._allJb)
      if (jb)
        for (auto* h : jb->object().getComponents<td::HingeJoint2D>())
          all = all && (h->breakForce >= td::HingeJoint2D::kUnbreakable) == unbreakable;
    return all;
  }
  bool limbsUnbreakable() { return limbsAll(true); }
  bool limbsBreakable() { return limbsAll(false); }
  bool logged(const std::string& line) {
    for (const auto& l : w->log().lines())
      if (l == line) return true;
    return false;
  }

  gametest::GameWorld w;
};

}  // namespace powerups
