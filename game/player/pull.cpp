/*
 * An interface press vetoes a held pointer; with no UI service, holding the pointer is enough.
 */
#include "game/player/pull.h"

#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/ui_service.h"

bool isPulling(td::World& w) {
  if (!w.service<td::Input>().pointerHeld()) return false;
  const td::UiService* ui = w.findService<td::UiService>();
  return !(ui && ui->pressOnInterface());
}
