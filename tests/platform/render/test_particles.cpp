/*
 * Drives td::ParticleSystem through a whole test world and reads back what it holds. Each test
 * loads a scene with a single emitter made from a JSON fragment, then advances game time with
 * frame() or adds particles directly with emit(). Rates, lifetimes and frame times are chosen so
 * that the expected counts and distances can be worked out by hand. Where values are random, two
 * runs are compared instead.
 */
#include <gtest/gtest.h>

#include "platform/render/particle_system.h"
#include "render_fixture.h"

namespace {

// The settings are spliced in after a comma, so they must be at least one JSON member without the
// surrounding braces. The emitter stands at (2, 3), which the position checks rely on. The pointer
// belongs to the world's object and must not be used after the world is gone.
td::ParticleSystem* makeSystem(td::World& world, const std::string& settings) {
  rendertest::load(world,
                   R"({"objects":[{"name":"Fx","position":[2,3,0],"components":[{"type":"ParticleSystem",)" +
                       settings + "}]}]}");
  return world.find("Fx")->getComponent<td::ParticleSystem>();
}

TEST(Particles, EmitAddsThatManyAtOnceUpToTheCap) {
  auto world = rendertest::makeWorld();
  // With no rate and no play on start, emit() is the one source of particles.
  auto* ps = makeSystem(*world, R"("playOnStart":false,"rate":0,"lifetime":5,"maxParticles":50)");
  EXPECT_FALSE(ps->isPlaying());
  ps->emit(40);
  EXPECT_EQ(ps->particleCount(), 40);
  EXPECT_FALSE(ps->isPlaying());  // emitting is not playing
  // 40 living and 40 more would make 80; the cap of 50 lets in just the first 10.
  ps->emit(40);
  EXPECT_EQ(ps->particleCount(), 50);
  for (const auto& p : ps->particles()) EXPECT_EQ(p.position, (td::Vec2{2, 3}));  // from the emitter
}

TEST(Particles, RateAndBurstsCountOverCyclesOfGameTime) {
  auto world = rendertest::makeWorld();
  // A life of 100 s outlasts the test, so the count is the total ever emitted. The range [3,3] has
  // equal ends, which fixes a count that could otherwise be random.
  auto* ps = makeSystem(*world, R"("rate":10,"lifetime":100,"duration":1,"looping":true,
      "bursts":[{"time":0,"count":5},{"time":0.5,"count":[3,3]}])");
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 5);  // the opening burst comes with the play
  for (int i = 0; i < 4; ++i)
    world->frame(0.25);  // one second: 10 by rate, 3 at 0.5 s, 5 as the next cycle opens
  EXPECT_EQ(ps->particleCount(), 5 + 10 + 3 + 5);
  for (int i = 0; i < 4; ++i) world->frame(0.25);
  EXPECT_EQ(ps->particleCount(), 2 * (5 + 10 + 3) + 5);
}

TEST(Particles, AOneShotStopsPlayingWhenItsLastParticleDies) {
  auto world = rendertest::makeWorld();
  // The burst names no time and comes at the start. The longest life, 0.6 s, may outlast the 0.5 s
  // duration, so the end of the cycle alone must not end the play.
  auto* ps = makeSystem(*world, R"("rate":0,"looping":false,"duration":0.5,"lifetime":[0.3,0.6],
      "bursts":[{"count":12}])");
  EXPECT_EQ(ps->particleCount(), 12);
  world->frame(0.1);
  EXPECT_TRUE(ps->isPlaying());
  // Brings the time to 1.1 s, past both the duration and the longest life.
  for (int i = 0; i < 10; ++i) world->frame(0.1);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
  ps->play();  // and plays again from the start
  EXPECT_EQ(ps->particleCount(), 12);
}

TEST(Particles, StopKeepsTheLivingOnesAndAPauseFreezesThem) {
  auto world = rendertest::makeWorld();
  auto* ps = makeSystem(*world, R"("rate":100,"lifetime":1,"speed":2,"direction":0,"spread":0,"gravity":0)");
  world->frame(0.1);
  const int n = ps->particleCount();
  ASSERT_GT(n, 0);
  ps->stop();
  EXPECT_FALSE(ps->isPlaying());
  // The particles are now at most 0.2 s old, well within their life of 1 s.
  world->frame(0.1);
  EXPECT_EQ(ps->particleCount(), n);  // none new, none gone yet
  const td::Vec2 before = ps->particles()[0].position;
  // Ten frames of 0.1 s would carry a particle 2 units and end its life if they counted as game
  // time.
  world->setTimeScale(0);
  for (int i = 0; i < 10; ++i) world->frame(0.1);
  EXPECT_EQ(ps->particles()[0].position, before);
  world->setTimeScale(1);
  world->frame(0.1);
  EXPECT_NEAR(ps->particles()[0].position.x, before.x + 0.2f, 1e-4f);  // straight along +x at 2 units/s
}

TEST(Particles, GravityPullsDownAndHidingClears) {
  auto world = rendertest::makeWorld();
  auto* ps = makeSystem(*world, R"("playOnStart":false,"speed":0,"gravity":1,"lifetime":10)");
  ps->emit(1);
  for (int i = 0; i < 10; ++i) world->frame(0.1);
  // One second of falling at about 9.8 units/s² gives a velocity near -9.8 and a drop near 4.9
  // from y = 3. The bounds leave room for the error of 0.1 s steps.
  EXPECT_LT(ps->particles()[0].velocity.y, -9.0f);
  EXPECT_LT(ps->particles()[0].position.y, 3 - 4.0f);
  // The count is read without another frame, so hiding must clear at once.
  ps->object().setActive(false);
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST(Particles, TheSameSeedGivesTheSameParticles) {
  auto run = [](uint64_t seed) {
    auto world = rendertest::makeWorld(seed);
    auto* ps = makeSystem(
        *world, R"("rate":50,"speed":[1,4],"spread":120,"radius":0.5,"lifetime":[1,2],"size":[0.1,0.3])");
    // Half a second is shorter than the shortest life, so each particle emitted is still there to
    // compare.
    for (int i = 0; i < 30; ++i) world->frame(1 / 60.0);
    std::vector<float> out;
    for (const auto& p : ps->particles())
      out.insert(out.end(), {p.position.x, p.position.y, p.size, p.lifetime});
    return out;
  };
  EXPECT_EQ(run(7), run(7));
  EXPECT_NE(run(7), run(8));
}

TEST(Particles, BadSettingsAreContentErrors) {
  for (auto [settings, message] :
       {std::pair{R"("lifetime":[2,1])", "min not above max"},
        std::pair{R"("bursts":[{"time":0}])", "\"count\""},
        std::pair{R"("bursts":[{"count":-3}])", "whole number from 0"},
        std::pair{R"("simulationSpace":"screen")", "expects one of world, local"}}) {
    auto world = rendertest::makeWorld();
    const std::string err = rendertest::loadError(
        *world, std::string(R"({"objects":[{"name":"Fx","components":[{"type":"ParticleSystem",)") +
                    settings + "}]}]}");
    EXPECT_NE(err.find(message), std::string::npos) << settings << " -> " << err;
  }
}

}  // namespace
