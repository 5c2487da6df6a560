// A small level for the tests of the level controller, the cursor and the limb controllers: the
// persistent object, a level controller with its panels and labels, the cursor with its time-out bar,
// a camera, the shared break effect, a long flat ground, and a six-part test character.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "game/level_flow/game_manager.h"
#include "game/player/effector_object.h"
#include "game/player/joint_break.h"
#include "platform/audio/audio_service.h"
#include "platform/physics/hinge_joint_2d.h"
#include "platform/physics/rigidbody_2d.h"
#include "platform/render/camera.h"
#include "platform/ui/slider.h"
#include "tests/support/game_world.h"

namespace ragdoll {

using nlohmann::json;

inline constexpr const char* kCharacter = "test_character";
inline constexpr const char* kParts[] = {"Torso", "Neck", "ArmL", "ArmR", "LegL", "LegR"};

/// Break forces of the test character's joints; infinity (the joint default) when not given.
struct Breaks {
  json neck = nullptr;
  json limbs = nullptr;
  json armL = nullptr;  // the left arm's own, when given
};

inline json joint(const json& breakForce, td::Vec2 anchor, float lower, float upper) {
  json j = {{"type", "HingeJoint2D"}, {"connectedBody", "Torso"}, {"anchor", {anchor.x, anchor.y}},
            {"useLimits", true},      {"lowerAngle", lower},      {"upperAngle", upper}};
  if (!breakForce.is_null()) j["breakForce"] = breakForce;
  return j;
}

inline json limb(const std::string& name, td::Vec2 at, td::Vec2 size, const json& breakForce, float lower,
                 float upper) {
  const float top = size.y / 2 - 0.05f;
  return {{"name", name},
          {"tag", "Player"},
          {"position", {at.x, at.y}},
          {"components",
           {{{"type", "Rigidbody2D"}},
            {{"type", "BoxCollider2D"}, {"size", {size.x, size.y}}},
            joint(breakForce, {0, top}, lower, upper),
            {{"type", "AudioSource"}, {"clip", "sounds/break.wav"}},
            {{"type", "JointBreak"}}}},
          // A child of a part: a drawing only.
          {"children", {{{"name", name + "Tip"}, {"position", {0, -size.y / 2}}}}}};
}

/// Torso (with the inactive bubble as its first child), neck, two arms, two legs.
inline json character(const Breaks& b = {}) {
  json neck = {{"name", "Neck"},
               {"tag", "Player"},
               {"position", {0, 0.62}},
               {"components",
                {{{"type", "Rigidbody2D"}},
                 {{"type", "BoxCollider2D"}, {"size", {0.45, 0.45}}},
                 joint(b.neck, {0, -0.22f}, -30, 30),
                 {{"type", "SpriteRenderer"}, {"sprite", "sprites/character_0_head.svg"}},
                 {{"type", "AudioSource"}, {"clip", "sounds/break.wav"}},
                 {{"type", "JointBreak"},
                  {"_IsNeck", true},
                  {"_spriteRenderer", "."},
                  {"_faces", "sprites/character_0_head_dead.svg"}}}}};
  return {{"name", "TestCharacter"},
          {"children",
           {{{"name", "Torso"},
             {"tag", "Player"},
             // Heavier than the rest together, so that the limbs hardly hold back the pull.
             {"components",
              {{{"type", "Rigidbody2D"}}, {{"type", "BoxCollider2D"}, {"size", {0.5, 0.8}}, {"density", 8}}}},
             {"children", {{{"name", "Bubble"}, {"tag", "bubble"}, {"active", false}}}}},
            neck,
            limb("ArmL", {-0.2f, -0.05f}, {0.18f, 0.8f}, b.armL.is_null() ? b.limbs : b.armL, -150, 150),
            limb("ArmR", {0.2f, -0.05f}, {0.18f, 0.8f}, b.limbs, -150, 150),
            limb("LegL", {-0.12f, -0.81f}, {0.2f, 0.9f}, b.limbs, -90, 60),
            limb("LegR", {0.12f, -0.81f}, {0.2f, 0.9f}, b.limbs, -90, 60)}}};
}

inline json level() {
  return json::parse(R"({"objects": [
    {"name": "GameData", "components": [
      {"type": "AudioSource"},
      {"type": "PersistanceManager", "_click": "sounds/click.wav", "_punch": "sounds/punch.wav"}]},
    {"name": "GameManager", "components": [{"type": "GameManager",
      "PlayerDeadPanel": "Canvas/PlayerDeadPanel", "GamePauseUI": "Canvas/PausePanel",
      "_toDisabe": ["Canvas/HUD", null], "_playerPrefab": ["test_character"],
      "_cusorTimeOutSlider": "Canvas/HUD/TimeOut", "_CoinText": "Canvas/HUD/Coins",
      "_finishText": "Canvas/FinishCoins", "_leveltext": "Canvas/HUD/LevelName"}]},
    {"name": "Effector", "tag": "Cursor", "components": [
      {"type": "CircleCollider2D", "radius": 0.25},
      {"type": "Effector_Object", "_slider": "Canvas/HUD/TimeOut",
       "_bubbleText": ["Canvas/HUD/Bubbles"], "_carText": ["Canvas/HUD/Cars"],
       "_bubbleButton": "Canvas/HUD/BubbleButton", "_carButton": "Canvas/HUD/CarButton",
       "_carSlider": "Canvas/HUD/CarSlider"}]},
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [
      {"type": "Camera", "size": 5}]},
    {"name": "JointBreak_particle", "components": [
      {"type": "ParticleSystem", "playOnStart": false, "looping": false, "duration": 0.5,
       "bursts": [{"time": 0, "count": 10}], "rate": 0}]},
    {"name": "Ground", "position": [0, -0.5], "components": [{"type": "BoxCollider2D", "size": [400, 1]}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "HUD", "children": [
        {"name": "TimeOut", "components": [{"type": "Slider", "minValue": 0, "maxValue": 8, "value": 8}]},
        {"name": "Coins", "components": [{"type": "Text"}]},
        {"name": "LevelName", "components": [{"type": "Text"}]},
        {"name": "Bubbles", "components": [{"type": "Text"}]},
        {"name": "Cars", "components": [{"type": "Text"}]},
        {"name": "BubbleButton", "components": [{"type": "Button"}]},
        {"name": "CarButton", "components": [{"type": "Button"}]},
        {"name": "CarSlider", "active": false}]},
      {"name": "PausePanel", "active": false},
      {"name": "PlayerDeadPanel", "active": false},
      {"name": "FinishCoins", "components": [{"type": "Text"}]}]},
    {"name": "UseTheseCanvas", "children": [{"name": "Overlay", "active": false}]}]})");
}

/// The test world (which clears the game's process-wide flags) with the level loaded.
class Level {
 public:
  /// `loadNow` false leaves the loading to load(), after the test has prepared the save folder.
  explicit Level(const Breaks& b = {}, bool loadNow = true) {
    w->addTemplate(kCharacter, ragdoll::character(b));
    if (loadNow) load();
  }
  void load(const json& scene = level()) { w.load(scene); }

  gametest::GameWorld w;

  GameManager& gm() { return w.get<GameManager>("GameManager"); }
  Effector_Object& cursor() { return w.get<Effector_Object>("Effector"); }
  td::Slider& bar() { return *any("Canvas/HUD/TimeOut").getComponent<td::Slider>(); }
  /// The object at a path, shown or hidden.
  td::Object& any(const std::string& path) {
    td::Object* found = nullptr;
    w->forEachObject([&](td::Object& o) {
      if (!found && o.path() == path) found = &o;
    });
    if (!found) throw std::runtime_error("no object " + path);
    return *found;
  }
  bool shown(const std::string& path) { return any(path).activeInHierarchy(); }
  CarIndexData& data() { return PersistanceManager::Instance(*w)->carData; }
  td::Object& character() { return *gm()._player; }
  td::Object& part(const std::string& name) { return *character().findChild(name); }
  td::Rigidbody2D& body(const std::string& name) { return *part(name).getComponent<td::Rigidbody2D>(); }
  JointBreak& limb(const std::string& name) { return *part(name).getComponent<JointBreak>(); }
  td::HingeJoint2D* hinge(const std::string& name) { return part(name).getComponent<td::HingeJoint2D>(); }
  td::Vec2 torso() { return part("Torso").transform().position().xy(); }
  td::HeadlessAudioDevice& sounds() { return *w->service<td::AudioService>().recorder(); }
  size_t playsOf(const std::string& clip, const std::string& sourcePath) {
    size_t n = 0;
    for (auto& r : sounds().records())
      if (r.kind == td::AudioRecord::Kind::Play && r.clip == clip && r.source == sourcePath) ++n;
    return n;
  }

  /// Holds the pointer at a world point, as the main camera shows it.
  void holdAt(td::Vec2 worldPoint) { w.holdAt(worldPoint); }
  void release() { w.release(); }
  /// Lets the character land and settle after its spawn.
  void settle() { w.seconds(2); }
};

}  // namespace ragdoll
