// The cost of a store frame with the character carousel showing: its eleven rows displayed eleven
// times, the record encoded and compared with the last one written, the interface laid out and drawn;
// against the same store on its upgrades view. The benchmarks run in turns; the last lines are the
// medians, the carousel frame's against its goal of 100 µs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/median_reporter.h"
#include "game/persistence/binary_serializer.h"
#include "game/register_all_types.h"
#include "game/store/player_shop_changer.h"
#include "game/store/store_manager.h"
#include "platform/core/scene_loader.h"
#include "platform/core/world.h"

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr int kRounds = 10;
constexpr double kGoalMicros = 100;

/// The store entered from the main menu, with a save folder of its own.
struct StoreScene {
  explicit StoreScene(bool carousel) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tugdoll-bench-store-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    folder = pattern;
    BinarySerializer::persistentDataPath = folder;
    td::World::Options o;
    o.contentDir = TUGDOLL_CONTENT_DIR;
    w = std::make_unique<td::World>(o);
    registerAllTypes(w->types());
    w->loadBuildList();
    const td::SceneEntry* menu = w->sceneByIndex(0);
    w->loadSceneFromJson(td::SceneLoader::readFile(*w, menu->file), menu->name, 0, "content/" + menu->file);
    w->frame(kFrame);
    w->loadScene(1);
    w->frame(kFrame);
    if (carousel) w->findObjectOfType<StoreManager>()->PlayerButton();
    for (int i = 0; i < 5; ++i) w->frame(kFrame);
    if (carousel && !w->findObjectOfType<playerShopChanger>()) std::abort();
  }
  ~StoreScene() {
    w.reset();
    BinarySerializer::persistentDataPath.clear();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  std::unique_ptr<td::World> w;
  std::string folder;
};

void BM_CarouselFrame(benchmark::State& state) {
  StoreScene s(true);
  for (auto _ : state) s.w->frame(kFrame);
  state.counters["rows"] =
      static_cast<double>(s.w->findObjectOfType<playerShopChanger>()->ShopDataList.size());
}

void BM_UpgradesFrame(benchmark::State& state) {
  StoreScene s(false);
  for (auto _ : state) s.w->frame(kFrame);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (int i = 0; i < kRounds; ++i) {
    benchmark::RegisterBenchmark("carousel_frame", BM_CarouselFrame)
        ->Iterations(600)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("upgrades_frame", BM_UpgradesFrame)
        ->Iterations(600)
        ->Unit(benchmark::kMicrosecond);
  }
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const double carousel = reporter.median("carousel_frame"), upgrades = reporter.median("upgrades_frame");
  if (carousel <= 0 || upgrades <= 0) {
    std::printf("no runs to compare\n");
    return 1;
  }
  std::printf(
      "store frame with the character carousel (11 rows, record save): %.1f us (goal <= %.0f us: %s); "
      "on the upgrades view %.1f us\n",
      carousel, kGoalMicros, carousel <= kGoalMicros ? "met" : "MISSED", upgrades);
  return carousel <= kGoalMicros ? 0 : 1;
}
