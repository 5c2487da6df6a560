// The cost of the level objects at their busiest: a TNT blast among 200 bodies (the overlap query, a log
// line and a force per collider), against the overlap query alone; and a frame with 100 coins gliding
// toward the torso, against the same frame with the coins lying still. The benchmarks run in turns;
// the last lines are the medians, the blast's against its goal of 100 µs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/median_reporter.h"
#include "game/level_objects/coin_script.h"
#include "game/level_objects/tnt_script.h"
#include "platform/core/world.h"
#include "platform/physics/circle_collider_2d.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody_2d.h"

namespace {

constexpr double kStep = 0.02;
constexpr int kRounds = 10;
constexpr double kBlastGoalMicros = 100;

td::Object& place(td::World& w, const std::string& name, td::Vec2 at) {
  td::Object& o = w.createObject(name);
  o.transform().setPosition({at.x, at.y, 0});
  return o;
}

/// 200 bodies on a 20 x 10 grid within the blast radius: parts of the character, cars, crates and a
/// rope among them.
struct BlastScene {
  BlastScene() {
    const char* tags[] = {"Player", "car", "Untagged", "Untagged"};
    for (int i = 0; i < 200; ++i) {
      const td::Vec2 at{-7.6f + 0.8f * static_cast<float>(i % 20), -3.6f + 0.8f * static_cast<float>(i / 20)};
      td::Object& o = place(w, i % 25 == 0 ? "Rope" : "Body", at);
      o.setTag(tags[i % 4]);
      o.addComponent<td::Rigidbody2D>().gravityScale = 0;
      o.addComponent<td::CircleCollider2D>().setRadius(0.3f);
    }
    tnt = &place(w, "TNT", {0.1f, 0.1f}).addComponent<tntScript>();
    tnt->fieldofImpact = 10;
    w.frame(kStep);  // the bodies join the simulation
  }
  td::World w;
  tntScript* tnt = nullptr;
};

void BM_Blast(benchmark::State& state) {
  BlastScene s;
  for (auto _ : state) {
    s.tnt->explode();
    s.w.log().clear();
  }
  state.counters["colliders"] = static_cast<double>(
      s.w.service<td::PhysicsWorld>().overlapCircle({0.1f, 0.1f}, s.tnt->fieldofImpact).size());
}

void BM_OverlapQuery(benchmark::State& state) {
  BlastScene s;
  td::PhysicsWorld& physics = s.w.service<td::PhysicsWorld>();
  for (auto _ : state) benchmark::DoNotOptimize(physics.overlapCircle({0.1f, 0.1f}, s.tnt->fieldofImpact));
}

/// 100 coins 10 to 30 units from a torso that nothing collects with, put back every 30 frames so that
/// they keep gliding from afar as after a burst.
struct CoinScene {
  explicit CoinScene(bool gliding) {
    td::Object& torso = place(w, "Torso", {0, 0});
    torso.addComponent<td::Rigidbody2D>().setBodyType(td::BodyType::Kinematic);
    torso.addComponent<td::CircleCollider2D>();
    for (int i = 0; i < 100; ++i) {
      const td::Vec2 at{10.0f + 2.0f * static_cast<float>(i % 10), -9.0f + 2.0f * static_cast<float>(i / 10)};
      td::Object& coin = place(w, "Coin", at);
      coin.addComponent<td::Rigidbody2D>().setBodyType(td::BodyType::Kinematic);
      auto& trigger = coin.addComponent<td::CircleCollider2D>();
      trigger.setRadius(0.25f);
      trigger.isTrigger = true;
      coin.addComponent<coinScript>().setEnabled(gliding);
      coins.push_back(&coin);
      starts.push_back(at);
    }
    w.frame(kStep);
  }
  void frame() {
    if (++frames % 30 == 0)
      for (size_t i = 0; i < coins.size(); ++i)
        coins[i]->transform().setPosition({starts[i].x, starts[i].y, 0});
    w.frame(kStep);
  }
  td::World w;
  std::vector<td::Object*> coins;
  std::vector<td::Vec2> starts;
  int frames = 0;
};

void BM_CoinsGliding(benchmark::State& state) {
  CoinScene s(true);
  for (auto _ : state) s.frame();
}

void BM_CoinsStill(benchmark::State& state) {
  CoinScene s(false);
  for (auto _ : state) s.frame();
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Registered in turns, so that each pair sees the same machine conditions.
  for (int i = 0; i < kRounds; ++i) {
    benchmark::RegisterBenchmark("blast", BM_Blast)->Iterations(2000)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("overlap_query", BM_OverlapQuery)
        ->Iterations(2000)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("coins_gliding", BM_CoinsGliding)
        ->Iterations(600)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("coins_still", BM_CoinsStill)
        ->Iterations(600)
        ->Unit(benchmark::kMicrosecond);
  }
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const double blast = reporter.median("blast"), query = reporter.median("overlap_query");
  const double gliding = reporter.median("coins_gliding"), still = reporter.median("coins_still");
  if (blast <= 0 || query <= 0 || gliding <= 0 || still <= 0) {
    std::printf("no runs to compare\n");
    return 1;
  }
  std::printf("TNT blast among 200 bodies: %.1f us (goal <= %.0f us: %s); the overlap query alone %.1f us\n",
              blast, kBlastGoalMicros, blast <= kBlastGoalMicros ? "met" : "MISSED", query);
  std::printf(
      "frame with 100 coins gliding: %.1f us; with the coins still %.1f us (%.0f ns per gliding coin)\n",
      gliding, still, (gliding - still) * 1000 / 100);
  return blast <= kBlastGoalMicros ? 0 : 1;
}
