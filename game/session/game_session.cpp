#include "game/session/game_session.h"

#include <string>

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
  const int layer = world_.service<td::PhysicsWorld>().settings().layerIndex(name);
  if (layer < 0) {
    world_.fail(std::string("physics.json: no layer is named \"") + name + "\"; the character needs it");
    return 0;
  }
  cached = layer;
  return layer;
}
