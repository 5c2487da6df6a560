// Interface test worlds: the rendering fixture plus the interface types, pointer taps in screen pixels
// (origin top left, as backends feed them), and a behaviour that records what reaches it.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/register_ui_types.h"
#include "tests/platform/render/render_fixture.h"

namespace uitest {

inline std::unique_ptr<td::World> makeWorld() {
  auto w = rendertest::makeWorld();
  td::registerUiTypes(w->types());
  return w;
}

inline void press(td::World& w, td::Vec2 topLeft) {
  w.service<td::Input>().feedPointerDown(topLeft);
  w.frame(0.02);
}
inline void move(td::World& w, td::Vec2 topLeft) {
  w.service<td::Input>().feedPointerMove(topLeft);
  w.frame(0.02);
}
inline void release(td::World& w) {
  w.service<td::Input>().feedPointerUp();
  w.frame(0.02);
}
inline void tap(td::World& w, td::Vec2 topLeft) {
  press(w, topLeft);
  release(w);
}

// Operations for handlers to call, and the pointer messages its object receives.
class Probe : public td::Behaviour {
  TD_COMPONENT(Probe)
 public:
  std::vector<std::string> log;
  void Hit() { log.push_back("hit"); }
  void Add(int n) { log.push_back("add " + std::to_string(n)); }
  void Named(std::string s) { log.push_back("named " + s); }
  void onPointerPressed() override { log.push_back("pressed"); }
  void onPointerReleased() override { log.push_back("released"); }
  void onPointerLeft() override { log.push_back("left"); }
};
inline void Probe::reflect(td::Reflect<Probe>& r) {
  r.op("Hit", &Probe::Hit).op("Add", &Probe::Add).op("Named", &Probe::Named);
}
inline TD_DEFINE_COMPONENT(Probe)

}  // namespace uitest
