// CactusManagerMainMenu: stands two random cactuses on the menu's ground when the menu starts, apart
// from each other, each bursting into debris when tapped.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/reflection.h"
#include "platform/core/template.h"

class CactusManagerMainMenu : public td::Behaviour {
  TD_COMPONENT(CactusManagerMainMenu)
 public:
  static constexpr float kScale = 0.45f;
  static constexpr float kMinGap = 1.3f;

  /// The three cactus kinds.
  std::vector<td::TemplateRef> _cacPrefabs;
  std::vector<td::Handle<td::Object>> InstantiatedCactuses;
  /// Ground height of each kind.
  float Cac01Y = 0;
  float Cac02Y = 0;
  float Cac03Y = 0;

  void onStarted() override;

 private:
  td::Object* place(int kind, float x);
};
