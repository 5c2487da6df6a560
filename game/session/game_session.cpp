#include "game/session/game_session.h"

#include "platform/core/world.h"
#include "platform/physics/physics_world.h"

GameSession& GameSession::of(td::World& w) {
  return w.service<GameSession>();
}

int GameSession::characterLayer() {
  return layerNamed("Character", characterLayer_);
}

int GameSession::bubbleLayer() {
  return layerNamed("CharacterInBubble", bubbleLayer_);
}

int GameSession::layerNamed(const char* name, int& cached) {
  if (cached >= 0) return cached;
  try {
    cached = world_.service<td::PhysicsWorld>().settings().layerNamed(name);
  } catch (const td::ContentError& e) {
    world_.fail(e.what());
    return 0;
  }
  return cached;
}
