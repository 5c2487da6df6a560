/*
 * Helpers shared by the coin sources, keeping no state of their own: they read the session and the
 * saved record, and create objects in the given world. Empty templates are skipped when used, and
 * reportUnset makes them visible in the log.
 */
#include "game/level_objects/coin_release.h"

#include <cstdint>
#include <limits>
#include <string>

#include "game/persistence/behaviours/persistance_manager.h"
#include "game/session/game_session.h"
#include "platform/core/world.h"
#include "platform/render/particle_system.h"

namespace level_objects {

bool coinsWithheld(td::World& w) {
  return PersistanceManager::Instance(w) != nullptr && GameSession::of(w).MakeCoinsZero;
}

void payCoins(td::World& w, int amount) {
  PersistanceManager* pm = PersistanceManager::Instance(w);
  if (!pm) return;
  std::int32_t& coins = pm->carData.coins;
  // A save edited by hand may hold a total close to the limit; it must not wrap to a negative balance.
  constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
  // Comparing against kMost - amount avoids overflowing in the test itself, provided amount is not
  // negative. With amount 2, a total of 2147483646 becomes 2147483647.
  coins = coins > kMost - amount ? kMost : coins + amount;
}

void scatterCoins(td::World& w, const td::TemplateRef& coin, td::Vec3 centre, int count, float radius) {
  if (!coin) return;
  // Coins land on the surface of the sphere, not inside it; a count of zero or less creates none.
  for (int i = 0; i < count; ++i) w.instantiate(*coin, centre + w.random().onUnitSphere() * radius);
}

td::Object* playEffect(td::World& w, const td::TemplateRef& effect, td::Vec3 at) {
  if (!effect) return nullptr;
  td::Object* copy = w.instantiate(*effect, at);
  // Only the first particle system found is moved and started; a copy without one is still
  // returned.
  if (auto* particles = copy->getComponentInChildren<td::ParticleSystem>()) {
    particles->transform().setPosition(at);
    particles->play();
  }
  return copy;
}

void reportUnset(const td::Component& c,
                 std::initializer_list<std::pair<const char*, const td::TemplateRef*>> fields) {
  for (const auto& [name, ref] : fields)
    if (!*ref)
      c.world().log().write(c.type().name + " on '" + c.object().path() + "': " + name + " is not set");
}

}  // namespace level_objects
