#include "platform/physics/physics_world.h"

#include <algorithm>
#include <filesystem>

#include "platform/physics/internal/physics_impl.h"

namespace td {

using namespace physics_detail;

namespace {

PhysicsSettings settingsFor(World& w) {
  if (w.contentDir().empty()) return {};
  const std::string path = w.contentDir() + "/physics.json";
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return {};
  try {
    return PhysicsSettings::fromFile(path, "content/physics.json");
  } catch (const ContentError& e) {
    w.fail(e.what());
    return {};
  }
}

}  // namespace

PhysicsWorld::PhysicsWorld(World& world) : PhysicsWorld(world, settingsFor(world)) {}

PhysicsWorld::PhysicsWorld(World& world, PhysicsSettings settings)
    : impl_(std::make_unique<Impl>(world, std::move(settings))) {}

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
  impl_->showBetweenSteps(std::clamp(fraction, 0.0f, 1.0f));
}
void PhysicsWorld::showStepped() {
  impl_->showStepped();
}
void PhysicsWorld::simulate(double step) {
  impl_->simulate(step);
}

}  // namespace td
