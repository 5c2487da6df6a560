// The breakable body: a limb that breaks comes off without killing, a neck that breaks kills, and a
// dead character falls apart with one sound per part; the layer rules; the process-wide flag.
#include <gtest/gtest.h>

#include "game/level_flow/ground_end_script.h"
#include "game/player/face_change_collsion.h"
#include "game/player/joint_break.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_renderer.h"
#include "tests/support/ragdoll_level.h"

using nlohmann::json;
using ragdoll::Level;

namespace {

// Makes joints give way, either by making them too weak for the landing or by raising KillPlayer,
// and checks what follows in tags, sounds, effects, sprites and layers. A broken limb only
// detaches, while a broken neck raises the same session flag as a hazard, so both deaths end in
// the same falling apart. Breaks from landing are awaited frame by frame, since their exact moment
// depends on the physics. The last two tests leave the ragdoll out and load small worlds of their
// own.
const char* const kOthers[] = {"Torso", "ArmR", "LegL", "LegR"};
// The parts whose hinge and JointBreak the death test looks up; the torso is not among them.
const char* const kJointed[] = {"Neck", "ArmL", "ArmR", "LegL", "LegR"};

// Filters by the path of the part as well as by the clip, so sounds from other parts do not count.
size_t breakSounds(Level& L, const std::string& part) {
  return L.playsOf("sounds/break.wav", L.part(part).path());
}

// The shared effect in the scene has this name too, so the count is 1 at rest and 2 while one copy
// is alive.
int breakEffects(Level& L) {
  int n = 0;
  L.w->forEachObject([&](td::Object& o) { n += o.name() == "JointBreak_particle"; });
  return n;
}

/// Runs frames until `done` holds, at most `seconds` of game time; false if it never did.
template <class F>
bool runUntil(Level& L, double seconds, F done) {
  // The condition is tested after each frame, so at least one frame runs, and on success the world
  // stands right at the frame in which it became true.
  for (int i = 0; i < static_cast<int>(seconds / gametest::kFrame); ++i) {
    L.w.frames(1);
    if (done()) return true;
  }
  return false;
}

TEST(JointBreakLimb, ABrokenArmComesOffWithoutKilling) {
  // An arm joint that cannot hold the arm's own weight breaks on landing.
  Level L({nullptr, nullptr, 0.5});
  ASSERT_TRUE(runUntil(L, 3, [&] { return L.hinge("ArmL") == nullptr; })) << "the weak arm never broke";
  EXPECT_FALSE(L.w.session().KillPlayer);
  // Losing the Player tag matters for the kill zone: GroundEndScript ignores untagged objects, so
  // a loose arm falling into it does not end the run.
  EXPECT_EQ(L.part("ArmL").tag(), "Untagged");
  EXPECT_FALSE(L.limb("ArmL").enabled());
  EXPECT_EQ(breakSounds(L, "ArmL"), 1u);
  EXPECT_EQ(breakEffects(L), 2) << "no copy of the break effect";
  for (const char* name : {"Torso", "Neck", "ArmR", "LegL", "LegR"})
    EXPECT_EQ(L.part(name).tag(), "Player") << name;
  L.w.seconds(1.5);
  EXPECT_EQ(breakEffects(L), 1) << "the copy of the break effect outlived its 1.4 s";

  // The rest of the body can still be dragged.
  const float x0 = L.torso().x;
  L.holdAt(L.torso() + td::Vec2{8, 0.5f});
  L.w.seconds(1);
  EXPECT_GT(L.torso().x - x0, 4.0f);
  EXPECT_FALSE(L.w.session().KillPlayer);
}

TEST(JointBreakLimb, JointsHoldWhilePulledAndBreakOnceReleased) {
  // Joints far too weak for the body: only the pull keeps it together.
  Level L({nullptr, 0.5});
  // The pointer is held without settling first, so the pull already protects the weak joints when
  // the body would load them.
  L.holdAt({-27, 6.8f});
  L.w.seconds(3);
  for (const char* name : {"ArmL", "ArmR", "LegL", "LegR"})
    ASSERT_NE(L.hinge(name), nullptr) << name << " broke while the cursor pulled";
  L.release();
  // Either joint will do, as which one gives way first depends on how the body falls.
  EXPECT_TRUE(runUntil(L, 3, [&] { return L.hinge("LegL") == nullptr || L.hinge("ArmL") == nullptr; }))
      << "no joint broke after the release";
  EXPECT_FALSE(L.w.session().KillPlayer);
}

TEST(JointBreakLimb, ForceOperationsSkipBrokenJoints) {
  Level L({nullptr, nullptr, 0.5});
  ASSERT_TRUE(runUntil(L, 3, [&] { return L.hinge("ArmL") == nullptr; }));
  JointBreak& arm = L.limb("ArmL");
  ASSERT_EQ(arm._hingeJoints.size(), 1u);
  // The broken joint keeps its slot in the list but tests as empty, so loops over the list have to
  // check each entry.
  EXPECT_FALSE(arm._hingeJoints[0]);
  arm.ChangeForceToInfinity();
  arm.ChangeForceBackToNormal();
  // Going to infinity and back with no live joint must leave the remembered force at 0.5.
  EXPECT_FLOAT_EQ(arm._previousBreakForce, 0.5f);
}

// The two ways to die: through the body's own neck joint, or through the flag raised from outside.
enum class Death { NeckBreaks, Hazard };

class JointBreakDeath : public ::testing::TestWithParam<Death> {};

TEST_P(JointBreakDeath, EveryIntactPartPlaysItsSoundOnceAndLetsGo) {
  const bool neck = GetParam() == Death::NeckBreaks;
  // A neck that cannot hold the head breaks on landing.
  Level L(neck ? ragdoll::Breaks{0.5} : ragdoll::Breaks{});
  if (neck) {
    ASSERT_TRUE(runUntil(L, 3, [&L] { return static_cast<bool>(L.w.session().KillPlayer); }))
        << "the weak neck never broke";
    EXPECT_EQ(L.hinge("Neck"), nullptr);
    EXPECT_TRUE(L.limb("Neck").isBroken);
    EXPECT_EQ(L.part("Neck").tag(), "Untagged");
  } else {
    L.settle();
    L.w.session().KillPlayer = true;
    // One frame is enough for all parts to react to the flag, so the checks below look at the
    // frame of the death in both cases.
    L.w.frames(1);
  }
  // In the frame of the death:
  for (const char* name : kJointed) {
    EXPECT_EQ(breakSounds(L, name), 1u) << name;
    EXPECT_TRUE(L.limb(name).isBroken) << name;
    // A neck that broke has no hinge left and is skipped. The other hinges may still exist, but
    // must no longer be simulated.
    if (td::HingeJoint2D* j = L.hinge(name)) {
      EXPECT_FALSE(j->isSimulated()) << name << " still holds";
    }
  }
  EXPECT_EQ(L.part("Neck").getComponent<td::SpriteRenderer>()->sprite().image,
            "sprites/character_0_head_dead.svg");
  td::ParticleSystem& shared = L.w.get<td::ParticleSystem>("JointBreak_particle");
  EXPECT_TRUE(shared.isPlaying());

  L.w.seconds(1);
  // The flag stays raised during this second, so a part that did not remember being broken would
  // play its sound again.
  for (const char* name : kJointed) EXPECT_EQ(breakSounds(L, name), 1u) << name << " played again";
}

INSTANTIATE_TEST_SUITE_P(Causes, JointBreakDeath, ::testing::Values(Death::NeckBreaks, Death::Hazard),
                         [](const auto& p) {
                           return p.param == Death::NeckBreaks ? "NeckBreaks" : "Hazard";
                         });

TEST(JointBreakFlag, EveryNewCharacterClearsItWhenEnabledAndWhenStarted) {
  Level L;
  L.w.frames(1);
  td::Template& t = L.w->loadTemplate(ragdoll::kCharacter);
  L.w.session().KillPlayer = true;
  L.w->instantiate(t, {10, 6, 0});
  // No frame has run since instantiate(), so this clearing can only come from enabling the limbs.
  EXPECT_FALSE(L.w.session().KillPlayer) << "not cleared when the limbs were enabled";
  // Raised again so that the clearing at the start shows up separately from the one just seen.
  L.w.session().KillPlayer = true;
  L.w.frames(1);
  EXPECT_FALSE(L.w.session().KillPlayer) << "not cleared when the limbs started";
}

TEST(JointBreakLayers, PartsFollowTheBubbleTheirChildrenStayOnTheBubbleLayer) {
  Level L({nullptr, nullptr, 0.5});
  ASSERT_TRUE(runUntil(L, 3, [&] { return L.hinge("ArmL") == nullptr; }));
  L.w.frames(1);
  EXPECT_EQ(L.part("Neck").layer(), gametest::kCharacterLayer);
  for (const char* name : {"ArmR", "LegL", "LegR"}) {
    EXPECT_EQ(L.part(name).layer(), gametest::kCharacterLayer) << name;
    ASSERT_NE(L.part(name).child(0), nullptr);
    EXPECT_EQ(L.part(name).child(0)->layer(), gametest::kBubbleLayer) << name;
  }
  // Remembers whatever layer the loose arm has now; the test only requires that the bubble does
  // not change it.
  const int armLayer = L.part("ArmL").layer();
  L.w.session().isBubbleEnabled = true;
  L.w.frames(1);
  for (const char* name : {"Neck", "ArmR", "LegL", "LegR"})
    EXPECT_EQ(L.part(name).layer(), gametest::kBubbleLayer);
  EXPECT_EQ(L.part("ArmL").layer(), armLayer) << "a detached part switched layers";
  L.w.session().isBubbleEnabled = false;
  L.w.frames(1);
  EXPECT_EQ(L.part("ArmR").layer(), gametest::kCharacterLayer);
}

TEST(FaceChangeCollsion, FollowsTheBubbleAndReportsAMissingNeck) {
  for (bool withNeck : {true, false}) {
    gametest::GameWorld w;
    json objects = {{{"name", "Face"}, {"components", {{{"type", "FaceChangeCollsion"}}}}}};
    if (withNeck) objects.push_back({{"name", "Neck"}, {"components", {{{"type", "JointBreak"}}}}});
    w.load({{"objects", objects}});
    w.frames(1);
    EXPECT_EQ(w.get<FaceChangeCollsion>("Face")._jointBreak.get() != nullptr, withNeck);
    // The log entry must appear once when the neck is absent and not at all when it is found.
    EXPECT_EQ(w->log().count("Couldn't Find Neck!!!!"), withNeck ? 0u : 1u);
    EXPECT_EQ(w.obj("Face").layer(), gametest::kCharacterLayer);
    w.session().isBubbleEnabled = true;
    w.frames(1);
    EXPECT_EQ(w.obj("Face").layer(), gametest::kBubbleLayer);
    w.session().isBubbleEnabled = false;
  }
}

TEST(GroundEndScript, KillsThePlayerOrItsBubbleOnly) {
  for (const char* tag : {"Player", "bubble", "Untagged", "car"}) {
    gametest::GameWorld w;
    w.load(json::parse(R"({"objects": [
      {"name": "KillZone", "position": [0, -5], "components": [
        {"type": "BoxCollider2D", "size": [50, 2], "isTrigger": true}, {"type": "GroundEndScript"}]},
      {"name": "Faller", "position": [0, 0], "components": [
        {"type": "Rigidbody2D"}, {"type": "BoxCollider2D", "size": [0.5, 0.5]}]}]})"));
    w.obj("Faller").setTag(tag);
    // The box has 3.75 units to fall from its lower edge at -0.25 to the top of the zone at -4,
    // which takes under a second, so 2 s is ample.
    w.seconds(2);
    const bool kills = std::string(tag) == "Player" || std::string(tag) == "bubble";
    EXPECT_EQ(w.session().KillPlayer, kills) << tag;
    w.session().KillPlayer = false;
  }
}

}  // namespace
