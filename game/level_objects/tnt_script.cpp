/*
 * Sets off a charge when the player or the car touches it. onCollisionEnter leaves debris, frees
 * the effect child, calls explode and only then destroys the charge, because explode takes its
 * centre from the charge's transform. explode can also be called by itself as an op, and then
 * pushes bodies without removing the charge.
 */
#include "game/level_objects/tnt_script.h"

#include "game/level_objects/coin_release.h"
#include "platform/core/world.h"
#include "platform/physics/collider_2d.h"
#include "platform/physics/collision_2d.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody_2d.h"

void tntScript::reflect(td::Reflect<tntScript>& r) {
  r.field("_DestroyPrefab", &tntScript::_DestroyPrefab)
      .field("fieldofImpact", &tntScript::fieldofImpact)
      .field("force", &tntScript::force)
      .field("layerToHide", &tntScript::layerToHide)
      .op("explode", &tntScript::explode);
}
TD_DEFINE_COMPONENT(tntScript)

void tntScript::onStarted() {
  level_objects::reportUnset(*this, {{"_DestroyPrefab", &_DestroyPrefab}});
}

void tntScript::onCollisionEnter(const td::Collision2D& collision) {
  if (!collision.object->compareTag("Player") && !collision.object->compareTag("car")) return;
  td::World& w = world();
  if (_DestroyPrefab) {
    td::Object* debris = w.instantiate(*_DestroyPrefab, transform().position());
    debris->transform().setLocalScale(transform().localScale());
  }
  // A charge without its effect still goes off.
  if (td::Object* effect = object().child(0)) {
    effect->setActive(true);
    w.destroy(effect, kEffectSeconds);
    // Detached so that the effect does not go with its parent, which is destroyed below; its own
    // delayed destroy ends it.
    effect->setParent(nullptr);
  }
  explode();
  w.destroy(&object());
}

void tntScript::explode() {
  td::World& w = world();
  const td::Vec2 centre = transform().position().xy();
  for (td::Collider2D* c : w.service<td::PhysicsWorld>().overlapCircle(centre, fieldofImpact, layerToHide)) {
    td::Object& hit = c->object();
    const td::Vec2 dir = (hit.transform().position().xy() - centre).normalized();
    w.log().write(hit.name());
    // Only a collider on the body's own object pushes it.
    auto* body = hit.getComponent<td::Rigidbody2D>();
    if (!body) continue;
    // The name is tested before the tags, so an object called Rope gets the rope push whatever its
    // tag.
    if (hit.name() == "Rope")
      force = kRopePush;
    else if (hit.compareTag("Player"))
      force = kPlayerPush;
    else if (hit.compareTag("car"))
      force = kCarPush;
    else
      force = kOtherPush;
    // A car 3 right of and 4 above the centre has direction (0.6, 0.8) and gets about (5700,
    // 7600).
    body->addForce(dir * force);
  }
}
