// The per-frame trace of a headless run: one JSON line after each frame with the frame number, game
// time, active scene, the listed objects (by name, in scene order) and the frame's log lines.
//
//   {"frame":1,"time":0.016666666666666666,"scene":0,"objects":[{"name":"Torso","path":"Player/Torso",
//    "active":true,"layer":9,"pos":[1.5,2,0]}],"log":["Audio Play"]}
//
// Numbers print in their shortest exact form, so the same run gives the same bytes.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace td {

class World;

class TraceWriter {
 public:
  explicit TraceWriter(std::vector<std::string> names) : names_(names.begin(), names.end()) {}
  /// The line for the frame that has just run (without the newline). Takes the world's new log lines.
  std::string line(World& world) const;

  static void appendNumber(std::string& out, double v);
  static void appendNumber(std::string& out, float v);
  static void appendString(std::string& out, const std::string& s);

 private:
  std::set<std::string> names_;
};

}  // namespace td
