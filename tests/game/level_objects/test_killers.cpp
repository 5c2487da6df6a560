// Killer obstacles: white while the character lives, red and white in 0.2-second phases over the dead
// body, and white again once the character is back.
#include <gtest/gtest.h>

#include <vector>

#include "game/level_objects/killers_colot_change.h"
#include "platform/physics/collision_2d.h"
#include "platform/render/sprite_renderer.h"
#include "tests/support/game_world.h"

using gametest::GameWorld;
using nlohmann::json;

namespace {

/// Keeps the frame of every collision that reaches the killer.
class ContactLog : public td::Behaviour {
  TD_COMPONENT(ContactLog)
 public:
  std::vector<long long> frames;
  void onCollisionEnter(const td::Collision2D&) override { frames.push_back(world().time().frameCount); }
};
void ContactLog::reflect(td::Reflect<ContactLog>&) {}
TD_DEFINE_COMPONENT(ContactLog)

constexpr int kPhaseFrames = 10;  // 0.2 s at 0.02 s a frame

json body(const std::string& name, const std::string& tag, td::Vec2 at) {
  return {
      {"name", name},
      {"tag", tag},
      {"position", {at.x, at.y}},
      {"components",
       {{{"type", "Rigidbody2D"}}, {{"type", "BoxCollider2D"}, {"size", {0.4, 0.4}}, {"bounciness", 0.6}}}}};
}

struct Killer {
  /// Bodies dropped onto the killer from the given heights above it.
  explicit Killer(const json& bodies) {
    w->types().add<ContactLog>();
    json objects = json::array({json::parse(R"({"name": "Killer", "components": [
        {"type": "SpriteRenderer", "sprite": "sprites/killer.svg", "color": [0, 0, 1, 1]},
        {"type": "BoxCollider2D", "size": [3, 1]},
        {"type": "KillersColotChange"}, {"type": "ContactLog"}]})")});
    for (const auto& b : bodies) objects.push_back(b);
    w.load({{"objects", objects}});
    w.frames(1);
  }
  td::Color color() { return w.get<td::SpriteRenderer>("Killer").color(); }
  KillersColotChange& killer() { return w.get<KillersColotChange>("Killer"); }
  const std::vector<long long>& contacts() { return w.get<ContactLog>("Killer").frames; }
  long long frame() { return w->time().frameCount; }
  /// Runs until the first contact; false when none comes within two seconds.
  bool untilFirstContact() {
    for (int i = 0; i < 100 && contacts().empty(); ++i) w.frames(1);
    return !contacts().empty();
  }
  GameWorld w;
};

const td::Color kRed = KillersColotChange::kFlashColor;
const td::Color kWhite = td::Color::white();

}  // namespace

TEST(Killer, StartsWhite) {
  Killer k(json::array());
  EXPECT_EQ(k.color(), kWhite);
  EXPECT_FALSE(k.killer().flashing());
}

TEST(Killer, TheLivingCharacterOrAnythingUntaggedLeavesItWhite) {
  struct Case {
    const char* tag;
    bool dead;
  };
  for (const Case c : {Case{"Player", false}, Case{"Untagged", true}, Case{"bubble", true}}) {
    SCOPED_TRACE(c.tag);
    Killer k(json::array({body("Body", c.tag, {0, 1.5f})}));
    k.w.session().KillPlayer = c.dead;
    ASSERT_TRUE(k.untilFirstContact());
    // Until the body has stopped bouncing.
    for (int i = 0; i < 150; ++i) {
      k.w.frames(1);
      ASSERT_EQ(k.color(), kWhite) << "frame " << k.frame();
    }
    EXPECT_FALSE(k.killer().flashing());
    // A death after the touch does not start anything either: only a contact does.
    k.w.session().KillPlayer = true;
    k.w.frames(30);
    EXPECT_EQ(k.color(), kWhite);
  }
}

TEST(Killer, FlashesInPhasesOfTheFirstContactHoweverOftenTheDeadBodyBounces) {
  // Two bouncing bodies: many contacts, at frames that do not fall on the first one's phases.
  Killer k(json::array({body("A", "Player", {-0.6f, 1.0f}), body("B", "Player", {0.6f, 1.35f})}));
  k.w.session().KillPlayer = true;
  ASSERT_TRUE(k.untilFirstContact());
  const long long first = k.contacts().front();
  EXPECT_EQ(k.color(), kRed);
  EXPECT_TRUE(k.killer().flashing());
  for (int i = 0; i < 120; ++i) {
    k.w.frames(1);
    const bool redPhase = ((k.frame() - first) / kPhaseFrames) % 2 == 0;
    ASSERT_EQ(k.color(), redPhase ? kRed : kWhite)
        << "frame " << k.frame() - first << " after the first contact";
  }
  bool outOfStep = false;
  for (long long c : k.contacts()) outOfStep |= (c - first) % (2 * kPhaseFrames) != 0;
  ASSERT_GT(k.contacts().size(), 2u);
  ASSERT_TRUE(outOfStep) << "every contact fell on the first one's phases; the bodies test nothing";
}

TEST(Killer, EndsWhiteOnceTheCharacterLivesAgain) {
  Killer k(json::array({body("A", "Player", {0, 1.0f})}));
  k.w.session().KillPlayer = true;
  ASSERT_TRUE(k.untilFirstContact());
  k.w.frames(3);
  ASSERT_EQ(k.color(), kRed);
  k.w.session().KillPlayer = false;
  // The red phase and then the white one finish; the test for death comes before the next red.
  k.w.frames(2 * kPhaseFrames);
  EXPECT_EQ(k.color(), kWhite);
  EXPECT_FALSE(k.killer().flashing());
  k.w.frames(30);
  EXPECT_EQ(k.color(), kWhite);
}

TEST(Killer, HiddenWhileRedItComesBackWhiteAndFlashesAgain) {
  Killer k(json::array({body("A", "Player", {0, 1.0f})}));
  k.w.session().KillPlayer = true;
  ASSERT_TRUE(k.untilFirstContact());
  td::Object& killer = k.w.obj("Killer");
  killer.setActive(false);
  EXPECT_EQ(killer.getComponent<td::SpriteRenderer>()->color(), kWhite);
  EXPECT_FALSE(killer.getComponent<KillersColotChange>()->flashing());
  killer.setActive(true);
  // Dropped again: the new contact flashes.
  k.w.obj("A").transform().setPosition({0, 1.0f, 0});
  const size_t before = k.contacts().size();
  for (int i = 0; i < 100 && k.contacts().size() == before; ++i) k.w.frames(1);
  ASSERT_GT(k.contacts().size(), before);
  EXPECT_EQ(k.color(), kRed);
}
