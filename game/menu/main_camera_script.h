// MainCameraScript: on the menu's camera. When the flight into the shop ends (an event of the camera's
// animation), the next scene starts loading in the background while the menu goes on drawing.
#pragma once

#include <memory>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace td {
struct SceneLoad;
}

class MainCameraScript : public td::Behaviour {
  TD_COMPONENT(MainCameraScript)
 public:
  void PanelShow();

  /// The load started by PanelShow; empty before.
  const std::shared_ptr<td::SceneLoad>& load() const { return load_; }

 private:
  std::shared_ptr<td::SceneLoad> load_;
};
