// Pointer routing: interface graphics first, then the world's objects under the pointer.
#include <vector>

#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/physics/collider_2d.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/ui_service.h"

namespace td {

namespace {

enum class Pointer { Pressed, Released, Left };

// Every component of the object hears it, as with the physics messages.
void send(Object& o, Pointer kind) {
  std::vector<Handle<Component>> comps;
  for (auto& c : o.components()) comps.emplace_back(c.get());
  for (auto& h : comps) {
    Component* c = h.get();
    if (!c || !o.activeInHierarchy()) continue;
    switch (kind) {
      case Pointer::Pressed:
        c->onPointerPressed();
        break;
      case Pointer::Released:
        c->onPointerReleased();
        break;
      case Pointer::Left:
        c->onPointerLeft();
        break;
    }
  }
}

}  // namespace

UiService::Hit UiService::hitTest(Vec2 screen) {
  auto canvases = sortedCanvases();
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    Canvas& c = *it->canvas;
    const Vec2 p = screen / c.scaleFactor();
    layoutCanvas(c, nodes_);
    maskClips(nodes_, clips_);
    for (auto n = nodes_.rbegin(); n != nodes_.rend(); ++n) {
      // Masked away here: as if it were not there.
      if (const auto& clip = clips_[static_cast<size_t>(nodes_.rend() - n) - 1]; clip && !clip->contains(p))
        continue;
      bool taken = false;
      forEachGraphic(*n->object, [&](const Graphic& g) { taken = taken || g.takesPress(*n, p); });
      if (!taken) continue;
      Hit h;
      h.graphic = n->object;
      for (Object* o = n->object; o; o = o == &c.object() ? nullptr : o->parent())
        if (Button* b = o->getComponent<Button>(); b && b->enabled()) {
          h.button = b;
          break;
        }
      return h;
    }
  }
  return {};
}

Object* UiService::graphicAt(Vec2 screen) {
  return hitTest(screen).graphic;
}
Button* UiService::buttonAt(Vec2 screen) {
  return hitTest(screen).button;
}

Object* UiService::worldObjectAt(Vec2 screen) {
  PhysicsWorld* physics = world_.findService<PhysicsWorld>();
  Camera* cam = physics ? Camera::main(world_) : nullptr;
  if (!cam) return nullptr;
  const Vec3 w = cam->screenToWorldPoint({screen.x, screen.y, 0});
  Object* best = nullptr;
  float bestZ = 0;
  // Nearest the camera wins; among equals the newest collider.
  for (Collider2D* c : physics->overlapPoint(w.xy())) {
    Object& o = c->object();
    if (!o.activeInHierarchy()) continue;
    const float z = o.transform().position().z;
    if (!best || z <= bestZ) {
      best = &o;
      bestZ = z;
    }
  }
  return best;
}

void UiService::input() {
  Input& in = world_.service<Input>();
  const Vec2 p = in.pointerPosition();
  const bool down = in.pointerPressedThisFrame(), up = in.pointerReleasedThisFrame(), held = in.pointerHeld();
  // Without a press, a release or a held button nothing below runs a handler before the hover check,
  // so the interface is hit-tested there, and only when a world object is under the pointer at all.
  const bool needHit = down || up || (held && pressed_.get());
  Hit h;
  if (needHit) h = hitTest(p);

  if (down) {
    // The press is the interface's until it ends, wherever the pointer goes meanwhile.
    pressOnInterface_ = h.graphic != nullptr;
    if (h.graphic) {
      if (h.button && h.button->usable()) {
        pressed_.reset(h.button);
        overPressed_ = true;
        h.button->setHeld(true);
        send(h.button->object(), Pointer::Pressed);
      }
    } else if (Object* o = worldObjectAt(p)) {
      pressedWorld_.reset(o);
      send(*o, Pointer::Pressed);
    }
  } else if (held) {
    if (Button* b = pressed_.get()) {
      const bool over = b->usable() && h.button == b;
      b->setHeld(over);
      if (overPressed_ && !over) send(b->object(), Pointer::Left);
      overPressed_ = over;
    }
  }
  if (up || !held) pressOnInterface_ = false;
  if (up) {
    Handle<Button> b = pressed_;
    pressed_.reset();
    overPressed_ = false;
    if (b) {
      b->setHeld(false);
      if (b->usable() && h.button == b.get()) {
        send(b->object(), Pointer::Released);
        if (b && b->usable()) b->click();
      }
    }
    Handle<Object> o = pressedWorld_;
    pressedWorld_.reset();
    if (o && worldObjectAt(p) == o.get()) send(*o, Pointer::Released);
  }

  // Leaving a world object: the pointer is over something else now (an interface graphic hides it).
  // Only worth finding out while some component hears it; one that comes later hears of leaving
  // what the pointer was over from its first frame on.
  Object* under = nullptr;
  if (needHit) {
    under = h.graphic ? nullptr : worldObjectAt(p);
  } else if (world_.anyHearsPointerLeft()) {
    if (Object* o = worldObjectAt(p)) under = hitTest(p).graphic ? nullptr : o;
  } else if (PhysicsWorld* physics = world_.findService<PhysicsWorld>(); physics && Camera::main(world_)) {
    // Moves made by code still join the simulation here, as the query would have had them join: the
    // simulation's outcome depends on when they do.
    physics->syncTransforms();
  }
  Handle<Object> before = hoverWorld_;
  hoverWorld_.reset(under);
  if (Object* prev = before.get(); prev && prev != under) send(*prev, Pointer::Left);
}

}  // namespace td
