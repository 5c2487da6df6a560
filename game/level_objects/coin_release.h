// What the coin sources share: whether this run pays coins at all, the payout into the saved record,
// the scatter of released coins, the collection burst, and the check for template fields left empty.
#pragma once

#include <initializer_list>
#include <utility>

#include "platform/core/math.h"
#include "platform/core/template.h"

namespace td {
class Component;
class Object;
class World;
}  // namespace td

namespace level_objects {

/// Coins each collected coin adds to the saved total.
inline constexpr int kCoinValue = 2;

/// A restarted level releases no coins. A level entered without the persistent object was never
/// restarted, so it pays as usual.
bool coinsWithheld(td::World& w);
/// Adds to the saved coin total, stopping at the largest total a save file holds. Without the
/// persistent object there is no record to add to, and nothing happens.
void payCoins(td::World& w, int amount);
/// `count` copies of the coin template, each `radius` from `centre` in a fresh uniformly random
/// direction in space, not rotated.
void scatterCoins(td::World& w, const td::TemplateRef& coin, td::Vec3 centre, int count, float radius);
/// A copy of an effect template at `at`, not rotated, with its particle system moved there and started.
td::Object* playEffect(td::World& w, const td::TemplateRef& effect, td::Vec3 at);
/// One log line for each template field that the content left empty: "<Class> on '<path>': <field> is
/// not set".
void reportUnset(const td::Component& c,
                 std::initializer_list<std::pair<const char*, const td::TemplateRef*>> fields);

}  // namespace level_objects
