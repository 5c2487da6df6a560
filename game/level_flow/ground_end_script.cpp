/*
 * Turns a trigger entry by an object tagged Player or bubble into the session's KillPlayer flag,
 * which GameManager::onFrame polls.
 */
#include "game/level_flow/ground_end_script.h"

#include "game/session/game_session.h"
#include "platform/physics/collider_2d.h"

void GroundEndScript::reflect(td::Reflect<GroundEndScript>&) {}
TD_DEFINE_COMPONENT(GroundEndScript)

void GroundEndScript::onTriggerEnter(td::Collider2D& other) {
  const td::Object& o = other.object();
  if (o.compareTag("Player") || o.compareTag("bubble")) GameSession::of(world()).KillPlayer = true;
}
