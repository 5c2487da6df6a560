// Test behaviours that write every handler call they receive into a shared journal.
#pragma once

#include <string>
#include <vector>

#include "platform/core/reflection.h"
#include "platform/core/world.h"

namespace coretest {

// Collects handler calls as "label:event" strings in one list, so a test can compare the exact
// order of calls across objects. The list is a function static shared by the whole test program
// and outlives each world, so tests clear it before the part they check. Recorder appends to it,
// while Quiet adds nothing.
inline std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

class Recorder : public td::Behaviour {
  TD_COMPONENT(Recorder)
 public:
  // On an active object addComponent runs onCreated before the caller can set this, giving
  // "?:created"; a label from scene JSON is already in place by then.
  std::string Label = "?";
  int Steps = 0, Frames = 0, Afters = 0;
  td::Handle<td::Object> Other;
  std::vector<td::Handle<td::Object>> Many;
  td::Handle<Recorder> Peer;

  void onCreated() override { note("created"); }
  void onEnabled() override { note("enabled"); }
  void onStarted() override { note("started"); }
  void onPhysicsStep() override {
    // Counted even when verbose is off, so tests can check step totals without filling the
    // journal.
    ++Steps;
    if (verbose) note("step");
  }
  void onFrame() override {
    ++Frames;
    if (verbose) note("frame");
  }
  void onAfterFrame() override {
    ++Afters;
    if (verbose) note("after");
  }
  void onDisabled() override { note("disabled"); }
  void onDestroyed() override { note("destroyed"); }
  void onAppQuit() override { note("quit"); }
  void onAppBackground() override { note("background"); }
  void Ping() { note("ping"); }
  void Say(std::string s) { note("say " + s); }
  bool verbose = false;

 private:
  void note(const std::string& what) { journal().push_back(Label + ":" + what); }
};

inline void Recorder::reflect(td::Reflect<Recorder>& r) {
  r.field("Label", &Recorder::Label)
      .field("Other", &Recorder::Other)
      .field("Many", &Recorder::Many)
      .field("Peer", &Recorder::Peer)
      .op("Ping", &Recorder::Ping)
      .op("Say", &Recorder::Say);
}
inline TD_DEFINE_COMPONENT(Recorder)

    /// A behaviour without any per-frame handlers, to check that the engine stops calling it.
    class Quiet : public td::Behaviour {
  TD_COMPONENT(Quiet)
 public:
  float Speed = 1;
  td::Vec2 Dir;
  td::Color Tint;
  bool Flag = false;
  std::string Name;
  int Count = 0;
};
inline void Quiet::reflect(td::Reflect<Quiet>& r) {
  r.field("Speed", &Quiet::Speed)
      .field("Dir", &Quiet::Dir)
      .field("Tint", &Quiet::Tint)
      .field("Flag", &Quiet::Flag)
      .field("Name", &Quiet::Name)
      .field("Count", &Quiet::Count);
}
inline TD_DEFINE_COMPONENT(Quiet)

    inline void registerTestTypes(td::World& w) {
  // Scene JSON names components by type, so this comes before loading such a scene; addComponent
  // in code works without it.
  w.types().add<Recorder>();
  w.types().add<Quiet>();
}

}  // namespace coretest
