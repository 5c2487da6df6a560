#include "platform/render/sprite_renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/render/image_sizes.h"

namespace td {

void SpriteRenderer::reflect(Reflect<SpriteRenderer>& r) {
  r.field("sprite", &SpriteRenderer::sprite_)
      .field("color", &SpriteRenderer::color_)
      .field("flipX", &SpriteRenderer::flipX)
      .field("flipY", &SpriteRenderer::flipY)
      .field("sortingLayer", static_cast<int SpriteRenderer::*>(&Renderer::sortingLayer))
      .field("sortingOrder", static_cast<int SpriteRenderer::*>(&Renderer::sortingOrder))
      .enumField("drawMode", &SpriteRenderer::drawMode,
                 {{"simple", DrawMode::Simple}, {"tiled", DrawMode::Tiled}})
      .property("size", &SpriteRenderer::setSize);
}
TD_DEFINE_COMPONENT(SpriteRenderer)

Vec2 SpriteRenderer::size() const {
  if (drawMode == DrawMode::Tiled && sizeSet_) return size_;
  if (sprite_.empty()) return {};
  try {
    return sprite_.worldSize(world());
  } catch (const ImageError&) {
    return {};
  }
}

void SpriteRenderer::setSize(Vec2 s) {
  size_ = {std::max(0.0f, s.x), std::max(0.0f, s.y)};
  sizeSet_ = true;
  reach_.units = -1;
}

const SpriteRenderer::Axes& SpriteRenderer::newAxes(const Quat& rot, Vec3 scale) {
  Axes::keyOf(rot, scale, axes_.key);
  axes_.valid = true;
  // The quad's axes in the world, so turns about y (a blade seen edge-on) and mirrors come out right.
  axes_.ax = rot.rotate({scale.x, 0, 0}).xy();
  axes_.ay = rot.rotate({0, scale.y, 0}).xy();
  const Vec2 ax = axes_.ax, ay = axes_.ay;
  axes_.lx = ax.length();
  axes_.ly = ay.length();
  axes_.degrees = std::atan2(ax.y, ax.x) * kRad2Deg;
  axes_.mirrored = ax.x * ay.y - ax.y * ay.x < 0;
  return axes_;
}

void SpriteRenderer::render(const RenderView& view, DrawListBuilder& out) {
  if (sprite_.empty() || color_.a <= 0) return;
  const Transform::WorldPose& pose = transform().worldPose();
  // The reach circle holds the one tested below.
  if (reach_.holds(pose.scale, drawMode) && view.surelyOffScreen(pose.position.xy(), reach_.units)) return;
  draw(view, pose, out);
}

void SpriteRenderer::draw(const RenderView& view, const Transform::WorldPose& pose, DrawListBuilder& out) {
  Vec2 own;
  float u0, v0, u1, v1;
  try {
    own = sprite_.worldSize(world());
    sprite_.uv(world(), u0, v0, u1, v1);
  } catch (const ImageError& e) {
    if (!reported_) world().log().write("SpriteRenderer on '" + object().path() + "': " + e.what());
    reported_ = true;
    return;
  }
  Vec2 drawn = own;
  if (drawMode == DrawMode::Tiled && sizeSet_) {
    drawn = size_;
    // Repeats only work on whole images; a sprite cut from a sheet stretches instead.
    if (!sprite_.hasRect && own.x > 0 && own.y > 0) {
      u1 = drawn.x / own.x;
      v1 = drawn.y / own.y;
    }
  }
  if (drawn.x <= 0 || drawn.y <= 0) return;

  // A turned axis is never longer than its scale, so the reach holds for every rotation. It is worked
  // out from the size, pivot and scale alone, so one still known for this scale stays as it is.
  if (!reach_.holds(pose.scale, drawMode)) {
    const float sx = std::abs(pose.scale.x), sy = std::abs(pose.scale.y);
    const float hx = 0.5f * drawn.x * sx, hy = 0.5f * drawn.y * sy;
    reach_.units = (std::abs(0.5f - sprite_.pivot.x) * drawn.x * sx +
                    std::abs(0.5f - sprite_.pivot.y) * drawn.y * sy + std::sqrt(hx * hx + hy * hy)) *
                   1.01f;
    reach_.scaleX = pose.scale.x;
    reach_.scaleY = pose.scale.y;
    reach_.mode = drawMode;
  }

  const Axes& q = axes(pose.rotation, pose.scale);
  if (q.lx <= 1e-6f || q.ly <= 1e-6f) return;
  Vec2 offset{(0.5f - sprite_.pivot.x) * drawn.x, (0.5f - sprite_.pivot.y) * drawn.y};
  if (flipX) offset.x = -offset.x;
  if (flipY) offset.y = -offset.y;
  const Vec2 centerWorld = pose.position.xy() + q.ax * offset.x + q.ay * offset.y;

  const Vec2 center = view.toPixels(centerWorld);
  const Vec2 px{drawn.x * q.lx * view.pixelsPerUnit, drawn.y * q.ly * view.pixelsPerUnit};
  if (!view.visible(center, 0.5f * std::sqrt(px.x * px.x + px.y * px.y))) return;

  DrawCommand& c = out.add(DrawCommand::Kind::Sprite);
  c.image = sprite_.image;
  c.center = center;
  c.size = px;
  c.angle = q.degrees - view.cameraAngle;
  c.flipX = flipX;
  c.flipY = flipY != q.mirrored;
  c.color = color_;
  c.u0 = u0;
  c.v0 = v0;
  c.u1 = u1;
  c.v1 = v1;
  c.layer = sortingLayer;
}

}  // namespace td
