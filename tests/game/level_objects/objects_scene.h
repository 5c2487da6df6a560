// Small headless scenes for the level objects: the persistent object (so that coins have a record to
// go to), the shipped templates placed by name, and bodies that stand in for the character's parts,
// its bubble and the car.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "platform/physics/rigidbody_2d.h"
#include "tests/support/game_world.h"

namespace objects {

using nlohmann::json;

/// A body that touches things: dynamic (so that it meets kinematic coins), without gravity unless asked.
inline json toucher(const std::string& name, const std::string& tag, td::Vec2 at, float gravity = 0) {
  return {{"name", name},
          {"tag", tag},
          {"position", {at.x, at.y}},
          {"components",
           {{{"type", "Rigidbody2D"}, {"mass", 1}, {"gravityScale", gravity}},
            {{"type", "CircleCollider2D"}, {"radius", 0.3}}}}};
}

class Scene {
 public:
  /// `persistent` false: a level entered without the main menu's persistent object.
  explicit Scene(json objects = json::array(), bool persistent = true, uint64_t seed = 1) : w(seed) {
    if (persistent) objects.insert(objects.begin(), gametest::GameWorld::persistentObject());
    w.load({{"objects", objects}});
  }

  td::Object& place(const std::string& templ, td::Vec3 at) {
    return *w->instantiate(w->loadTemplate(templ), at);
  }
  /// An object described as content, made after the scene has loaded.
  td::Object& add(const json& object) {
    const json p = object.value("position", json::array({0, 0}));
    const td::Template& t = w->addTemplate("test_" + object["name"].get<std::string>(), object);
    return *w->instantiate(t, {p[0].get<float>(), p[1].get<float>(), 0});
  }
  int coins() { return PersistanceManager::Instance(*w)->carData.coins; }
  /// Active objects with this name.
  int count(const std::string& name) {
    int n = 0;
    w->forEachActive([&](td::Object& o) {
      n += o.name() == name;
      return true;
    });
    return n;
  }
  td::Rigidbody2D& body(const std::string& name) { return *w.obj(name).getComponent<td::Rigidbody2D>(); }

  gametest::GameWorld w;
};

}  // namespace objects
