/*
 * Starts an asynchronous load of the scene one index after the active one and holds its handle.
 */
#include "game/menu/main_camera_script.h"

#include "platform/core/world.h"

void MainCameraScript::reflect(td::Reflect<MainCameraScript>& r) {
  r.op("PanelShow", &MainCameraScript::PanelShow);
}
TD_DEFINE_COMPONENT(MainCameraScript)

void MainCameraScript::PanelShow() {
  td::World& w = world();
  load_ = w.loadSceneAsync(w.activeSceneIndex() + 1);
}
