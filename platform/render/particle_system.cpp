/*
 * Simulates and draws short-lived particles, and reads their ranges and bursts from content. Each
 * frame first ages and moves the living particles and removes the expired ones, then emits new
 * ones for the elapsed part of the cycle, from the steady rate and from timed bursts. Everything
 * that emits goes through spawn(), which holds the particle cap. Two flags steer it: `emitting`
 * says the cycle is still producing, while `playing` lasts until the final particle has died.
 */
#include "platform/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/render/image_sizes.h"

namespace td {

void FieldTraits<FloatRange>::read(const nlohmann::json& j, FloatRange& out, LoadContext& ctx) {
  if (j.is_number()) {
    out = FloatRange(contentFloat(j, ctx));
    return;
  }
  if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
    ctx.fail("expects a number or [min, max], got " + describeJson(j));
  out = FloatRange(contentFloat(j[0], ctx), contentFloat(j[1], ctx));
  if (out.min > out.max) ctx.fail("expects [min, max] with min not above max, got " + describeJson(j));
}

void FieldTraits<ParticleBurst>::read(const nlohmann::json& j, ParticleBurst& out, LoadContext& ctx) {
  if (!j.is_object() || !j.contains("count"))
    ctx.fail("expects {\"time\": seconds, \"count\": N or [min, max]}, got " + describeJson(j));
  // Unknown keys are reported, so a misspelt "time" does not quietly become a burst at 0.
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "time" && it.key() != "count")
      ctx.fail("has no burst setting '" + it.key() + "' (time, count)");
  out.time = 0;
  if (j.contains("time")) {
    if (!j["time"].is_number() || j["time"].get<double>() < 0)
      ctx.fail("expects a burst \"time\" of 0 or more seconds, got " + describeJson(j["time"]));
    out.time = contentFloat(j["time"], ctx);
  }
  const auto& c = j["count"];
  auto whole = [](const nlohmann::json& v) {
    // The upper limit also keeps the later conversions to int in range.
    return v.is_number_integer() && v.get<long long>() >= 0 && v.get<long long>() <= 100000;
  };
  if (whole(c)) {
    out.countMin = out.countMax = c.get<int>();
  } else if (c.is_array() && c.size() == 2 && whole(c[0]) && whole(c[1]) &&
             c[0].get<int>() <= c[1].get<int>()) {
    out.countMin = c[0].get<int>();
    out.countMax = c[1].get<int>();
  } else {
    ctx.fail("expects a burst \"count\" of a whole number from 0 or [min, max], got " + describeJson(c));
  }
}

void ParticleSystem::reflect(Reflect<ParticleSystem>& r) {
  r.field("playOnStart", &ParticleSystem::playOnStart)
      .field("looping", &ParticleSystem::looping)
      .field("duration", &ParticleSystem::duration)
      .field("rate", &ParticleSystem::rate)
      .field("bursts", &ParticleSystem::bursts)
      .field("lifetime", &ParticleSystem::lifetime)
      .field("speed", &ParticleSystem::speed)
      .field("direction", &ParticleSystem::direction)
      .field("spread", &ParticleSystem::spread)
      .field("radius", &ParticleSystem::radius)
      .field("size", &ParticleSystem::size)
      .field("sizeOverLife", &ParticleSystem::sizeOverLife)
      .field("startColor", &ParticleSystem::startColor)
      .field("endColor", &ParticleSystem::endColor)
      .field("gravity", &ParticleSystem::gravity)
      .enumField("simulationSpace", &ParticleSystem::simulationSpace,
                 {{"world", Space::World}, {"local", Space::Local}})
      .field("maxParticles", &ParticleSystem::maxParticles)
      .field("sprite", &ParticleSystem::sprite)
      .field("sortingLayer", static_cast<int ParticleSystem::*>(&Renderer::sortingLayer))
      .field("sortingOrder", static_cast<int ParticleSystem::*>(&Renderer::sortingOrder))
      .op("Play", &ParticleSystem::play)
      .op("Stop", &ParticleSystem::stop)
      .op("Clear", &ParticleSystem::clear)
      .op("Emit", &ParticleSystem::emit);
}
TD_DEFINE_COMPONENT(ParticleSystem)

void ParticleSystem::play() {
  // A system still playing ignores the call, even when only its last particles remain; stop()
  // first to restart it.
  if (state_.playing) return;
  state_.playing = state_.emitting = true;
  state_.cycleTime = 0;
  state_.rateCarry = 0;
  // Bursts at the very start of the cycle come out with the play itself.
  fireBursts(-1, 0);
}

void ParticleSystem::stop() {
  // Living particles stay, and onFrame() goes on moving them until they expire.
  state_.playing = state_.emitting = false;
}
void ParticleSystem::clear() {
  state_.particles.clear();
}

void ParticleSystem::emit(int count) {
  // Works without play(), since onFrame() moves particles whether or not the system is playing.
  for (int i = 0; i < count; ++i) spawn();
}

void ParticleSystem::spawn() {
  // At the cap a new particle is dropped, not queued, and no random numbers are drawn for it.
  if (static_cast<int>(state_.particles.size()) >= maxParticles) return;
  Random& rnd = world().random();
  Particle p;
  // `spread` is the full angle: direction 90 with spread 30 gives 75 to 105 degrees.
  const float along = (direction + rnd.range(-spread * 0.5f, spread * 0.5f)) * kDeg2Rad;
  // World-space particles take on the object's turn once, at birth, and then no longer follow it.
  // Local ones get it from the transform when drawn.
  const float turn = simulationSpace == Space::World ? transform().angleZ() * kDeg2Rad : 0.0f;
  const float a = along + turn;
  const float v = rnd.range(speed.min, speed.max);
  p.velocity = {std::cos(a) * v, std::sin(a) * v};
  Vec2 at = radius > 0 ? rnd.insideUnitCircle() * radius : Vec2{};
  if (simulationSpace == Space::World) {
    const float c = std::cos(turn), s = std::sin(turn);
    at = Vec2{at.x * c - at.y * s, at.x * s + at.y * c} + transform().position().xy();
  }
  p.position = at;
  // The floor keeps the division by lifetime in render() defined.
  p.lifetime = std::max(1e-4f, rnd.range(lifetime.min, lifetime.max));
  p.size = rnd.range(size.min, size.max);
  state_.particles.push_back(p);
}

// The range excludes `from` and includes `to`, so a burst on the border of two steps fires once.
// Callers pass -1 to 0 for bursts at time 0, which a step starting at 0 would miss.
void ParticleSystem::fireBursts(float from, float to) {
  for (const ParticleBurst& b : bursts)
    if (b.time > from && b.time <= to) {
      const int k = world().random().range(b.countMin, b.countMax + 1);
      for (int i = 0; i < k; ++i) spawn();
    }
}

// Rate and bursts over (from, to] of the cycle.
void ParticleSystem::emitOver(float from, float to) {
  // The carry keeps fractions between frames: rate 10 at 0.016 s adds 0.16 a frame, so the seventh
  // frame reaches 1.12, emits one and keeps 0.12.
  state_.rateCarry += rate * (to - from);
  const int n = static_cast<int>(std::floor(state_.rateCarry));
  state_.rateCarry -= static_cast<float>(n);
  for (int i = 0; i < n; ++i) spawn();
  fireBursts(from, to);
}

void ParticleSystem::onFrame() {
  const float dt = static_cast<float>(world().time().deltaTime);
  if (dt <= 0) return;
  auto& ps = state_.particles;
  // Most systems of a level sit idle between their bursts.
  if (ps.empty() && !state_.emitting) {
    state_.playing = false;
    return;
  }
  const float g = -gravity * kGravity * dt;
  for (Particle& p : ps) {
    p.age += dt;
    p.velocity.y += g;
    p.position += p.velocity * dt;
  }
  // Done before emission, so expired particles free room under the cap for this frame's new ones.
  std::erase_if(ps, [](const Particle& p) { return p.age >= p.lifetime; });

  if (state_.emitting) {
    // The floor keeps a zero or negative duration from making steps that never use up the frame's
    // time.
    const float cycle = std::max(1e-3f, duration);
    float t = state_.cycleTime, left = dt;
    while (left > 0 && state_.emitting) {
      // Splits the frame at the cycle's end. With duration 1, cycle time 0.9 and a frame of 0.3,
      // it emits over 0.9 to 1, wraps, then covers 0 to 0.2.
      const float step = std::min(left, cycle - t);
      emitOver(t, t + step);
      t += step;
      left -= step;
      if (t >= cycle) {
        if (looping) {
          t = 0;
          fireBursts(-1, 0);  // the next cycle's opening bursts
        } else {
          // Ends the loop too, so the rest of the frame's time emits nothing.
          state_.emitting = false;
        }
      }
    }
    state_.cycleTime = t;
  }
  if (state_.playing && !state_.emitting && ps.empty()) state_.playing = false;
}

void ParticleSystem::onEnabled() {
  Renderer::onEnabled();
  // Happens on every enabling, not just the first; onDisabled() has stopped and emptied the system
  // by then.
  if (playOnStart) play();
}

void ParticleSystem::onDisabled() {
  Renderer::onDisabled();
  stop();
  clear();
}

void ParticleSystem::render(const RenderView& view, DrawListBuilder& out) {
  if (state_.particles.empty() || !drawInWorld) return;
  float aspect = 1, u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  if (!sprite.empty()) {
    try {
      const Vec2 s = sprite.pixelSize(world());
      aspect = s.x / s.y;
      sprite.uv(world(), u0, v0, u1, v1);
    } catch (const ImageError& e) {
      // The flag limits the message to one, as render() would otherwise repeat it each frame.
      // Nothing is drawn, but the simulation goes on.
      if (!state_.reported) world().log().write("ParticleSystem on '" + object().path() + "': " + e.what());
      state_.reported = true;
      return;
    }
  }
  const Transform& t = transform();
  for (const Particle& p : state_.particles) {
    const float f = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    // Runs from the x factor at birth to y at death: size 2 with factors 1 and 0 is 1 at half its
    // life.
    const float sz = p.size * (sizeOverLife.x + (sizeOverLife.y - sizeOverLife.x) * f);
    if (sz <= 0) continue;
    const Vec2 w = simulationSpace == Space::World ? p.position : t.transformPoint(Vec3(p.position)).xy();
    const Vec2 c = view.toPixels(w);
    const Vec2 px{sz * aspect * view.pixelsPerUnit, sz * view.pixelsPerUnit};
    // Width plus height is never less than the quad's diagonal, so the margin holds at any angle.
    if (!view.visible(c, px.x + px.y)) continue;
    DrawCommand& d = out.add(sprite.empty() ? DrawCommand::Kind::Rect : DrawCommand::Kind::Sprite);
    if (!sprite.empty()) {
      d.image = sprite.image;
      d.u0 = u0, d.v0 = v0, d.u1 = u1, d.v1 = v1;
    }
    d.center = c;
    d.size = px;
    // Turning against the camera keeps the quads aligned with the world's axes; the object's own
    // rotation does not tilt them.
    d.angle = -view.cameraAngle;
    d.color = Color::lerp(startColor, endColor, f);
    d.layer = sortingLayer;
  }
}

}  // namespace td
