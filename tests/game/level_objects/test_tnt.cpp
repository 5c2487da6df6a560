// TNT: the blast's push by kind, direction and collider, what it leaves out and logs; what sets a charge
// off, and what it leaves behind.
#include <gtest/gtest.h>

#include <string>

#include "game/level_objects/tnt_script.h"
#include "platform/render/particle_system.h"
#include "tests/game/level_objects/objects_scene.h"

namespace {

using nlohmann::json;
using objects::Scene;
using objects::toucher;

// One physics step in seconds. A force held for a single step changes a body's speed by force ×
// kStep / mass, which is how the expected velocities below are worked out.
constexpr float kStep = 0.02f;

// Writes the mass into the first component, so it relies on `toucher` listing the Rigidbody2D
// first; `dropped` relies on the same order.
json body(const std::string& name, const std::string& tag, td::Vec2 at, float mass, int layer = 0) {
  json b = toucher(name, tag, at);
  b["layer"] = layer;
  b["components"][0]["mass"] = mass;
  return b;
}

struct Push {
  const char* name;
  td::Vec2 dv;  // the velocity the blast gives in one step
};

// Every body sits around a charge at the origin with radius 4. `explode` is called directly, and
// one frame turns its forces into velocities that can be compared with the table.
TEST(TntBlast, EveryColliderInTheRadiusPushesItsOwnBodyByItsKindWithoutFallOff) {
  // The second collider sits on the same body, so the blast finds this body twice and pushes it
  // twice: 2 × 1500.2 × 0.02 = 60.008 downwards.
  json twice = body("Twice", "Player", {0, -2.5f}, 1);
  twice["components"].push_back({{"type", "CircleCollider2D"}, {"radius", 0.2}});
  // The body is on the parent and the collider on a child without a body. The collider is logged
  // under the child's name, and the parent's body must stay at rest.
  json holder = {{"name", "Holder"},
                 {"position", {-2.5f, 2.5f}},
                 {"components", {{{"type", "Rigidbody2D"}, {"gravityScale", 0}}}},
                 {"children", {{{"name", "Shell"}, {"components", {{{"type", "CircleCollider2D"}}}}}}}};
  // The mask has every bit but bit 5. "Hidden" is on layer 5 about 1.8 from the centre, so only
  // its layer keeps it out of the blast.
  Scene s(json::array({
      {{"name", "TNT"},
       {"components",
        {{{"type", "tntScript"}, {"fieldofImpact", 4}, {"layerToHide", 0xFFFFFFFFu & ~(1u << 5)}}}}},
      body("Rope", "Player", {-2, 0}, 1),  // the rope's push, whatever the tag
      body("Part", "Player", {2, 0}, 3),
      body("Car", "car", {0, 3}, 50),
      body("Crate", "Untagged", {-3.5f, 0}, 2),
      body("Centre", "Player", {0, 0}, 1),
      body("Far", "Player", {6, 0}, 1),
      body("Hidden", "Player", {1, -1.5f}, 1, 5),
      twice,
      holder,
      {{"name", "Static"}, {"position", {2.5f, 2.5f}}, {"components", {{{"type", "CircleCollider2D"}}}}},
  }));
  s.w.frames(1);
  // Drops what the start of the scene logged, so the counts below come from the explosion alone.
  s.w->log().clear();
  s.w.get<tntScript>("TNT").explode();
  s.w.frames(1);

  // Signs point away from the charge. "Part" at distance 2 and "Twice" at 2.5 get the same 1500.2
  // per collider, which shows there is no fall-off; "Centre" has no direction to be pushed in.
  const Push pushes[] = {{"Rope", {-0.5f * kStep, 0}},
                         {"Part", {1500.2f * kStep / 3, 0}},
                         {"Car", {0, 9500.2f * kStep / 50}},
                         {"Crate", {-0.04f * kStep / 2, 0}},
                         {"Centre", {0, 0}},
                         {"Far", {0, 0}},
                         {"Hidden", {0, 0}},
                         {"Twice", {0, -2 * 1500.2f * kStep}},
                         {"Holder", {0, 0}}};
  // The tolerance has a fixed and a relative part: "Crate" gains only 0.0004, which must still
  // differ from zero, while "Twice" gains about 60.
  for (const Push& p : pushes) {
    const td::Vec2 v = s.body(p.name).velocity();
    EXPECT_NEAR(v.x, p.dv.x, 1e-4f + std::abs(p.dv.x) * 1e-4f) << p.name;
    EXPECT_NEAR(v.y, p.dv.y, 1e-4f + std::abs(p.dv.y) * 1e-4f) << p.name;
  }
  // Logging follows the colliders found, not the pushes given: "Centre", "Shell" and "Static" are
  // logged although nothing moves them.
  for (const char* logged : {"Rope", "Part", "Car", "Crate", "Centre", "Shell", "Static"})
    EXPECT_EQ(s.w->log().count(logged), 1u) << logged;
  EXPECT_EQ(s.w->log().count("Twice"), 2u) << "one line per collider";
  for (const char* missed : {"Far", "Hidden", "Holder"}) EXPECT_EQ(s.w->log().count(missed), 0u) << missed;

  s.w.frames(1);
  EXPECT_NEAR(s.body("Part").velocity().x, 1500.2f * kStep / 3, 1e-2) << "the push lasted past its step";
}

json ground() {
  return {{"name", "Ground"},
          {"position", {0, -0.5}},
          {"components", {{{"type", "BoxCollider2D"}, {"size", {20, 1}}}}}};
}

// Starts above the charge and already falling at 3 units a second, so that it lands well within
// the 0.3 s the tests wait.
json dropped(const std::string& tag) {
  json t = toucher("Hitter", tag, {0, 1.5f}, 1);
  t["components"][0]["velocity"] = {0, -3};
  return t;
}

struct Trigger {
  const char* tag;
  bool goes;
};

void PrintTo(const Trigger& t, std::ostream* os) {
  *os << t.tag;
}

class TntTrigger : public ::testing::TestWithParam<Trigger> {};

TEST_P(TntTrigger, TheCharacterOrTheCarSetsItOffAndTheEffectOutlivesTheCharge) {
  Scene s(json::array({ground(), dropped(GetParam().tag)}));
  // Scale and angle are set before the first frame, so the charge already has them when it goes
  // off. The debris must take over the scale but not the 10 degrees.
  td::Object& tnt = s.place("tnt", {0, 0.5f, 0});
  tnt.transform().setLocalScale({1.2f, 1.2f, 1});
  tnt.transform().setAngleZ(10);
  s.w.seconds(0.3);
  EXPECT_EQ(s.count("TNT"), GetParam().goes ? 0 : 1);
  EXPECT_EQ(s.count("TntDebris"), GetParam().goes ? 1 : 0);
  if (!GetParam().goes) {
    EXPECT_LT(s.body("Hitter").velocity().y, 1);
    return;
  }
  const td::Transform& debris = s.w.obj("TntDebris").transform();
  EXPECT_EQ(debris.localScale(), (td::Vec3{1.2f, 1.2f, 1}));
  EXPECT_EQ(debris.localRotation(), td::Quat{});
  EXPECT_GT(s.body("Hitter").velocity().y, 5) << "the blast did not throw the one who set it off";

  td::Object& effect = s.w.obj("Explosion");
  EXPECT_EQ(effect.parent(), nullptr);
  EXPECT_TRUE(effect.getComponent<td::ParticleSystem>()->isPlaying());
  // The effect must still exist 2.8 s into the scene and be gone at 3.1 s. That works only because
  // the charge goes off very early; a slower or higher `Hitter` would shift this window.
  s.w.seconds(2.5);
  EXPECT_EQ(s.count("Explosion"), 1);
  s.w.seconds(0.3);
  EXPECT_EQ(s.count("Explosion"), 0) << "the effect outlived its 3 s";
}

INSTANTIATE_TEST_SUITE_P(Tags, TntTrigger,
                         ::testing::Values(Trigger{"Player", true}, Trigger{"car", true},
                                           Trigger{"Untagged", false}),
                         [](const auto& p) { return std::string(p.param.tag); });

// Only the debris template is set here, without an effect, and the charge must still vanish, leave
// debris and throw the body.
TEST(TntTrigger, AChargeWithoutAnEffectStillGoesOff) {
  Scene s(
      json::array({ground(),
                   dropped("Player"),
                   {{"name", "Bare"},
                    {"position", {0, 0.5f}},
                    {"components",
                     {{{"type", "BoxCollider2D"}},
                      {{"type", "tntScript"}, {"_DestroyPrefab", "tnt_debris"}, {"fieldofImpact", 3}}}}}}));
  s.w.seconds(0.3);
  EXPECT_EQ(s.count("Bare"), 0);
  EXPECT_EQ(s.count("TntDebris"), 1);
  EXPECT_GT(s.body("Hitter").velocity().y, 5);
}

}  // namespace
