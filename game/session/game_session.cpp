/*
 * Supplies the parts of the session that need the full world, physics and preferences types: one
 * preferences store and two character layers, each looked up at first need and kept for later
 * calls.
 */
#include "game/session/game_session.h"

#include <filesystem>

#include "game/persistence/binary_serializer.h"
#include "platform/core/world.h"
#include "platform/physics/physics_world.h"
#include "platform/storage/preferences.h"

GameSession::GameSession(td::World& world) : world_(world) {}

// Defined here, where td::Preferences is complete, because the unique_ptr member has to delete it.
GameSession::~GameSession() = default;

td::Preferences* GameSession::preferences() {
  if (!preferences_ && !BinarySerializer::persistentDataPath.empty()) {
    td::World& w = world_;
    preferences_ = std::make_unique<td::Preferences>(
        std::filesystem::path(BinarySerializer::persistentDataPath) / td::Preferences::kFileName,
        [&w](std::string_view line) { w.log().write(line); });
  }
  return preferences_.get();
}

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
    // The failure is reported but not cached: cached stays at -1, so the next call looks the name
    // up again.
    world_.fail(e.what());
    return 0;
  }
  return cached;
}
