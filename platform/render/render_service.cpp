/*
 * Turns the enabled renderers into one draw list per frame. Renderers join and leave through their
 * enable and disable hooks, which mark the sorted copy stale. draw() runs the before hook, build()
 * and the after hook; build() writes the clear command, the renderers in key order if there is a
 * main camera, then the overlays. simulate() records the camera poses that build() blends between.
 */
#include "platform/render/render_service.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"

namespace td {

DrawCommand& DrawListBuilder::add(DrawCommand::Kind kind) {
  static_assert(std::is_trivially_copyable_v<DrawCommandFields>);
  // Grows the list only once every slot of earlier frames is taken. Growing may move the commands,
  // so a reference from an earlier add() must not be used after the next one.
  if (used_ == list_.commands.size()) list_.commands.emplace_back();
  DrawCommand& c = list_.commands[used_++];
  static_cast<DrawCommandFields&>(c) = DrawCommandFields{};
  c.text.clear();  // keeps the memory of earlier frames
  c.kind = kind;
  return c;
}

void Renderer::onEnabled() {
  world().service<RenderService>().add(this);
}
void Renderer::onDisabled() {
  world().service<RenderService>().remove(this);
}

RenderService::RenderService(World& world) : world_(world), metrics_(std::make_unique<TextMetrics>()) {}

Vec2 RenderService::screenSize() const {
  return world_.service<Input>().screenSize();
}

void RenderService::setTextMetrics(std::unique_ptr<TextMetrics> m) {
  if (!m) return;
  metrics_ = std::move(m);
  ++metricsVersion_;
}

Camera* RenderService::mainCamera() {
  if (Camera* c = main_.get(); c && c->isActiveAndEnabled() && c->object().compareTag("MainCamera")) return c;
  main_.reset();
  for (Object* o : world_.findAllWithTag("MainCamera"))
    for (Camera* c : o->getComponents<Camera>())
      if (c->isActiveAndEnabled()) {
        main_.reset(c);
        return c;
      }
  return nullptr;
}

RenderView RenderService::view() {
  RenderView v;
  v.screen = screenSize();
  if (Camera* cam = mainCamera()) {
    v.camera = cam->transform().position().xy();
    v.cameraAngle = cam->transform().angleZ();
    // The camera's size is half the view's height in world units: size 5 on a 1080 pixel high
    // screen gives 1080 / 10 = 108 pixels per unit.
    v.pixelsPerUnit = cam->size > 0 ? v.screen.y / (2 * cam->size) : 0;
  } else {
    v.pixelsPerUnit = v.screen.y / 10;
  }
  v.cosA = std::cos(v.cameraAngle * kDeg2Rad);
  v.sinA = std::sin(v.cameraAngle * kDeg2Rad);
  v.upright();
  return v;
}

void RenderService::simulate(double) {
  if (!cameraBetweenSteps_) return;
  Camera* cam = mainCamera();
  const Vec2 at = cam ? cam->transform().position().xy() : Vec2{};
  // A camera seen for the first time gets the same pose twice, so the picture does not slide over
  // from the previous camera's place.
  stepCamera_[0] = cam && cam == steppedCamera_.get() ? stepCamera_[1] : at;
  stepCamera_[1] = at;
  steppedCamera_.reset(cam);
}

void RenderService::add(Renderer* r) {
  for (const Entry& e : renderers_)
    if (e.r == r) return;
  renderers_.push_back({r, nextSeq_++});
  sortedStale_ = true;
}

void RenderService::remove(Renderer* r) {
  std::erase_if(renderers_, [r](const Entry& e) { return e.r == r; });
  // sorted_ still holds the raw pointer; the stale flag makes build() copy the list afresh before
  // it touches an entry.
  sortedStale_ = true;
}

void RenderService::draw() {
  if (!wanted_) return;
  // Being a destructor, this runs the after hook even when the before hook or a renderer throws.
  struct PutBack {
    const std::function<void()>& after;
    ~PutBack() {
      if (after) after();
    }
  } putBack{afterDrawing_};
  if (beforeDrawing_) beforeDrawing_();
  build();
}

void RenderService::build() {
  list_.screen = screenSize();
  DrawListBuilder out(list_);
  Camera* cam = mainCamera();
  DrawCommand& clear = out.add(DrawCommand::Kind::Clear);
  clear.color = cam ? cam->background : Color::black();
  if (cam) {
    RenderView v = view();
    if (cameraBetweenSteps_ && cam == steppedCamera_.get()) {
      // With the camera stepped from x 2 to 4 and a step fraction of 0.25, behind is 0.75 and the
      // view moves back 1.5, to 2.5.
      const float behind = 1 - static_cast<float>(world_.stepFraction());
      v.camera = v.camera - (stepCamera_[1] - stepCamera_[0]) * behind;
    }
    // The order holds from frame to frame unless a renderer came, went or changed its keys.
    bool recheck = sortedStale_;
    if (sortedStale_) {
      sorted_ = renderers_;
      sortedStale_ = false;
    }
    for (size_t i = 0; i < sorted_.size() && !recheck; ++i)
      recheck =
          sorted_[i].layer != sorted_[i].r->sortingLayer || sorted_[i].order != sorted_[i].r->sortingOrder;
    if (recheck) {
      for (Entry& e : sorted_) {
        e.layer = e.r->sortingLayer;
        e.order = e.r->sortingOrder;
      }
      auto before = [](const Entry& a, const Entry& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        // Sequence numbers are unique, so equal keys keep a fixed order although std::sort is not
        // stable.
        return a.seq < b.seq;
      };
      if (!std::is_sorted(sorted_.begin(), sorted_.end(), before))
        std::sort(sorted_.begin(), sorted_.end(), before);
    }
    for (const Entry& e : sorted_) e.r->render(v, out);
  }
  for (auto& o : overlays_) o(out);
}

}  // namespace td
