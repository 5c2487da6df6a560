// The cost of the engine's own bookkeeping: frames, finds and template copies.
#include <benchmark/benchmark.h>

#include "platform/core/reflection.h"
#include "platform/core/world.h"

namespace {

// Each object made by populate carries two of these; the overrides do nothing, so a frame's time
// is the cost of calling them.
class Empty : public td::Behaviour {
  TD_COMPONENT(Empty)
 public:
  void onPhysicsStep() override {}
  void onFrame() override {}
  void onAfterFrame() override {}
};
void Empty::reflect(td::Reflect<Empty>&) {}
TD_DEFINE_COMPONENT(Empty)

class Linked : public td::Behaviour {
  TD_COMPONENT(Linked)
 public:
  td::Handle<td::Object> Target;
  float Speed = 1;
};
void Linked::reflect(td::Reflect<Linked>& r) {
  r.field("Target", &Linked::Target).field("Speed", &Linked::Speed);
}
TD_DEFINE_COMPONENT(Linked)

void populate(td::World& w, int n) {
  for (int i = 0; i < n; ++i) {
    auto& o = w.createObject("obj" + std::to_string(i));
    // Every tenth object is a Coin, which gives 100 matches among 1,000.
    o.setTag(i % 10 == 0 ? "Coin" : "Untagged");
    o.addComponent<Empty>();
    o.addComponent<Empty>();
  }
  w.frame(0);  // run the starts
}

// One frame at 1/60 s: one physics step, frame and after-frame handlers of 2,000 behaviours.
void BM_Frame1000Objects(benchmark::State& state) {
  td::World w;
  populate(w, 1000);
  for (auto _ : state) w.frame(0.02);
  // 1,000 objects with two behaviours of three handlers each make 6,000 calls a frame, given one
  // physics step per frame. The inverted rate shows time per call instead of calls per second.
  state.counters["handler_calls"] =
      benchmark::Counter(6000.0 * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Frame1000Objects);

void BM_FindByName(benchmark::State& state) {
  td::World w;
  populate(w, 1000);
  // obj999 is the last object made, so a search in creation order passes all the others first.
  for (auto _ : state) benchmark::DoNotOptimize(w.find("obj999"));
}
BENCHMARK(BM_FindByName);

void BM_FindByTag(benchmark::State& state) {
  td::World w;
  populate(w, 1000);
  for (auto _ : state) benchmark::DoNotOptimize(w.findAllWithTag("Coin"));
}
BENCHMARK(BM_FindByTag);

void BM_FindByType(benchmark::State& state) {
  td::World w;
  populate(w, 1000);
  // Holds the only Linked in the world and is made last, after 2,000 Empty components.
  auto& last = w.createObject("last");
  last.addComponent<Linked>();
  for (auto _ : state) benchmark::DoNotOptimize(w.findObjectOfType<Linked>());
}
BENCHMARK(BM_FindByType);

// Instantiating a 10-object template whose parts refer to each other; copies are destroyed in
// batches outside the timing so the scene does not grow without end.
void BM_Instantiate10ObjectTemplate(benchmark::State& state) {
  td::World w;
  w.types().add<Linked>();
  w.types().add<Empty>();
  nlohmann::json t = {{"name", "Doll"}, {"components", {{{"type", "Empty"}}}}};
  nlohmann::json children = nlohmann::json::array();
  // The parts form a chain: Part0 targets "/", Part1 targets Part0, and so on up to Part8, which
  // targets Part7.
  for (int i = 0; i < 9; ++i)
    children.push_back(
        {{"name", "Part" + std::to_string(i)},
         {"components", {{{"type", "Linked"}, {"Target", i ? "Part" + std::to_string(i - 1) : "/"}}}}});
  t["children"] = children;
  td::Template& tmpl = w.addTemplate("doll", t);
  std::vector<td::Object*> made;
  for (auto _ : state) {
    made.push_back(w.instantiate(tmpl, {1, 2, 0}));
    // At 256 copies, which is 2,560 objects, the clock stops while they are destroyed; the frame
    // that follows is untimed too.
    if (made.size() == 256) {
      state.PauseTiming();
      for (auto* o : made) w.destroy(o);
      made.clear();
      w.frame(0);
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_Instantiate10ObjectTemplate);

}  // namespace

BENCHMARK_MAIN();
