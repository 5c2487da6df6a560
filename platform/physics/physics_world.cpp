/*
 * Settles which settings a physics world runs with, then hands nearly every call straight to Impl,
 * which holds the simulation's state. Impl is built in the constructor and lives as long as the
 * service, so the methods use it without a null test.
 */
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "platform/physics/internal/physics_impl.h"

namespace td {

using namespace physics_detail;

namespace {

PhysicsSettings settingsFor(World& w) {
  // Worlds built in code have no content, and take the defaults; a game's content always has the file.
  if (!w.hasContent()) return {};
  try {
    const std::optional<std::string> text = w.content().read("physics.json");
    // A missing file is thrown as a ContentError so that it takes the same way out as a bad value:
    // the world is told through fail() and the defaults are returned.
    if (!text) throw ContentError("content/physics.json: cannot open the file");
    return PhysicsSettings::fromText(*text, "content/physics.json");
  } catch (const ContentError& e) {
    w.fail(e.what());
    return {};
  }
}

}  // namespace

PhysicsWorld::PhysicsWorld(World& world) : PhysicsWorld(world, settingsFor(world)) {}

PhysicsWorld::PhysicsWorld(World& world, PhysicsSettings settings)
    : impl_(std::make_unique<Impl>(world, std::move(settings))) {}

// Defined here because unique_ptr can delete an Impl only where that type is complete, and the
// header merely declares it.
PhysicsWorld::~PhysicsWorld() = default;

const PhysicsSettings& PhysicsWorld::settings() const {
  return impl_->settings;
}

void PhysicsWorld::setLayersCollide(int a, int b, bool collide) {
  impl_->setLayersCollide(a, b, collide);
}

std::vector<Collider2D*> PhysicsWorld::overlapCircle(Vec2 center, float radius, LayerMask mask,
                                                     bool includeTriggers) {
  return impl_->overlapCircle(center, radius, mask, includeTriggers);
}

void PhysicsWorld::syncTransforms() {
  impl_->prepare();
}

std::vector<Collider2D*> PhysicsWorld::overlapPoint(Vec2 point, LayerMask mask, bool includeTriggers) {
  return impl_->overlapPoint(point, mask, includeTriggers);
}

void PhysicsWorld::debugView(PhysicsDebugView& out) {
  impl_->debugView(out);
}
size_t PhysicsWorld::bodyCount() const {
  return impl_->bodyCount();
}
size_t PhysicsWorld::jointCount() const {
  return impl_->jointCount();
}
double PhysicsWorld::librarySeconds() const {
  return impl_->librarySeconds;
}
uint64_t PhysicsWorld::stepsTaken() const {
  return impl_->stepsTaken;
}
void PhysicsWorld::showBetweenSteps(float fraction) {
  // A fraction of 1.3 becomes 1, so drawing never goes past the last stepped pose.
  impl_->showBetweenSteps(std::clamp(fraction, 0.0f, 1.0f));
}
void PhysicsWorld::showStepped() {
  impl_->showStepped();
}
void PhysicsWorld::simulate(double step) {
  impl_->simulate(step);
}

}  // namespace td
