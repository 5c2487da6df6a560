// Save and Load of each save record through BinarySerializer, in a fresh folder of the system temp directory
// (or TUGDOLL_BENCH_DIR, to measure another device). The game makes the "cardata" save inside a frame
// once a second and writes it, flushed, on a thread of its own.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "game/persistence/binary_serializer.h"
#include "game/persistence/save_writer.h"
#include "tests/support/temp_dir.h"

namespace {

class BenchFolder {
 public:
  BenchFolder() : dir_(make()) {
    BinarySerializer::persistentDataPath = dir_.path().string();
    BinarySerializer::SetLogSink([](std::string_view line) {
      std::fprintf(stderr, "bench-persistence: %.*s\n", static_cast<int>(line.size()), line.data());
    });
  }

 private:
  static testsupport::TempDir make() {
    const char* base = getenv("TUGDOLL_BENCH_DIR");
    try {
      return testsupport::TempDir(
          "bench", base ? std::filesystem::path(base) : std::filesystem::temp_directory_path());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "bench-persistence: %s\n", e.what());
      std::exit(1);
    }
  }

  testsupport::TempDir dir_;
};

BenchFolder& folder() {
  static BenchFolder f;
  return f;
}

template <class T>
void BM_Save(benchmark::State& state, const char* filename, td::Durability durability) {
  folder();
  BinarySerializer::durability = durability;
  T record{};
  for (auto _ : state) {
    BinarySerializer::Save(record, filename);
  }
  BinarySerializer::durability = td::Durability::kProcessCrash;
}

template <class T>
void BM_Load(benchmark::State& state, const char* filename) {
  folder();
  BinarySerializer::Save(T{}, filename);
  for (auto _ : state) {
    T record = BinarySerializer::Load<T>(filename);
    benchmark::DoNotOptimize(record);
  }
}

void BM_EncodeCarIndexData(benchmark::State& state) {
  std::vector<std::byte> out;
  CarIndexData car;
  for (auto _ : state) {
    encodeRecord(car, out);
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_DecodeCarIndexData(benchmark::State& state) {
  std::vector<std::byte> stream;
  encodeRecord(CarIndexData{}, stream);
  for (auto _ : state) {
    CarIndexData car = decodeRecord<CarIndexData>(stream);
    benchmark::DoNotOptimize(car);
  }
}

template <class T>
void registerRecord(const char* filename) {
  const std::string name(filename);
  benchmark::RegisterBenchmark(
      ("Save/" + name).c_str(),
      [=](benchmark::State& s) { BM_Save<T>(s, filename, td::Durability::kProcessCrash); })
      ->Repetitions(5)
      ->ReportAggregatesOnly(true);
  benchmark::RegisterBenchmark(("Load/" + name).c_str(),
                               [=](benchmark::State& s) { BM_Load<T>(s, filename); })
      ->Repetitions(5)
      ->ReportAggregatesOnly(true);
}

// What the frame pays for the save every second: the stream is made and handed to the writer thread,
// which does the flushed write beside the game.
void BM_QueueSaveForTheWriter(benchmark::State& state) {
  folder();
  SaveWriter writer;
  CarIndexData car;
  for (auto _ : state) {
    ++car.coins;
    if (auto save = BinarySerializer::Prepare(car, "cardata")) writer.submit(std::move(*save));
  }
  writer.flush();
  state.counters["written"] = static_cast<double>(writer.counts().written);
}

BENCHMARK(BM_QueueSaveForTheWriter);
BENCHMARK(BM_EncodeCarIndexData);
BENCHMARK(BM_DecodeCarIndexData);

}  // namespace

int main(int argc, char** argv) {
  registerRecord<CarIndexData>("cardata");
  registerRecord<StoreManagerData>("storedata");
  registerRecord<PlayerData>("playerdata");
  registerRecord<PlayerCanvasData>("playercanvasdata");
  // The price of flushing each save to the device (fsync of the file and of its folder).
  benchmark::RegisterBenchmark(
      "Save/cardata_flushed",
      [](benchmark::State& s) { BM_Save<CarIndexData>(s, "cardata", td::Durability::kPowerLoss); })
      ->Repetitions(3)
      ->ReportAggregatesOnly(true);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
