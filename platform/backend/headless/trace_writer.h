// The per-frame trace of a headless run: one JSON line after each frame with the frame number, game
// time, active scene, the listed objects (in scene order) and the frame's log lines. An object is listed
// by its name, or as a direct child of PATH when "PATH/*" is asked for. "rot" is the rotation about the
// depth axis in degrees, in (-180, 180].
//
//   {"frame":1,"time":0.016666666666666666,"scene":0,"objects":[{"name":"Torso","path":"Player/Torso",
//    "active":true,"layer":9,"pos":[1.5,2,0],"rot":-12.5}],"log":["Audio Play"]}
//
// An object with audio sources lists them in declaration order:
//    "audio":[{"clip":"sounds/music_theme.wav","playing":true,"volume":0.5,"pitch":0.72}]
//
// Numbers print in their shortest exact form, so the same run gives the same bytes.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace td {

class World;
class Object;

class TraceWriter {
 public:
  explicit TraceWriter(const std::vector<std::string>& names);
  /// The line for the frame that has just run (without the newline). Takes the world's new log lines.
  std::string line(World& world) const;

  static void appendNumber(std::string& out, double v);
  static void appendNumber(std::string& out, float v);
  static void appendString(std::string& out, const std::string& s);

 private:
  static void appendAudio(std::string& out, const Object& o);

  std::set<std::string> names_;
  /// The parents whose direct children are listed ("PATH/*").
  std::set<std::string> parents_;
};

}  // namespace td
