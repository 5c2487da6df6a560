// A console reporter that also keeps the time of every run, so that a program can compare medians of
// benchmarks that ran in turns.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

class MedianReporter : public benchmark::ConsoleReporter {
 public:
  /// Times per iteration in the benchmark's unit, by function name.
  std::map<std::string, std::vector<double>> times;

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && !r.error_occurred)
        times[r.run_name.function_name].push_back(r.GetAdjustedRealTime());
    ConsoleReporter::ReportRuns(runs);
  }
  /// 0 when the benchmark did not run.
  double median(const std::string& name) const {
    auto it = times.find(name);
    if (it == times.end() || it->second.empty()) return 0;
    std::vector<double> v = it->second;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  }
  size_t runs(const std::string& name) const {
    auto it = times.find(name);
    return it == times.end() ? 0 : it->second.size();
  }
};
