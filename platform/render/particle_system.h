// ParticleSystem: emits particles from its object and moves them in game time (they stand still while
// the game is paused). Emission comes from a steady rate and timed bursts within each cycle of
// `duration` seconds, repeating when looping; emit(n) adds particles at once. Random choices come from
// the world's seeded random numbers, so a run repeats exactly.
//
// Content: {"type": "ParticleSystem", "playOnStart": true, "looping": true, "duration": 5,
//   "rate": 10, "bursts": [{"time": 0, "count": 30}], "lifetime": [0.5, 1], "speed": [2, 4],
//   "direction": 90, "spread": 360, "radius": 0, "size": [0.1, 0.2], "sizeOverLife": [1, 0],
//   "startColor": [1,1,1,1], "endColor": [1,1,1,0], "gravity": 1, "simulationSpace": "world" | "local",
//   "maxParticles": 1000, "sprite": "sprites/spark.svg", "sortingLayer": 0, "sortingOrder": 0}
// A range is a number or [min, max]; "direction" is degrees from the object's x axis, "spread" the
// width of the cone around it, "gravity" a multiple of 9.81 units/s² downward.
#pragma once

#include <vector>

#include "platform/core/reflection.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite.h"

namespace td {

struct FloatRange {
  float min = 0, max = 0;
  FloatRange() = default;
  FloatRange(float v) : min(v), max(v) {}
  FloatRange(float a, float b) : min(a), max(b) {}
};

struct ParticleBurst {
  float time = 0;  // seconds into the cycle
  int countMin = 0, countMax = 0;
};

template <>
struct FieldTraits<FloatRange> {
  static void read(const nlohmann::json& j, FloatRange& out, LoadContext& ctx);
};
template <>
struct FieldTraits<ParticleBurst> {
  static void read(const nlohmann::json& j, ParticleBurst& out, LoadContext& ctx);
};

class ParticleSystem final : public Renderer {
  TD_COMPONENT(ParticleSystem)
 public:
  enum class Space { World, Local };
  static constexpr float kGravity = 9.81f;

  struct Particle {
    Vec2 position;  // world, or relative to the object in local space
    Vec2 velocity;
    float age = 0, lifetime = 1, size = 1;
  };

  bool playOnStart = true;  // plays each time the component is enabled
  bool looping = true;
  float duration = 5;
  float rate = 10;  // particles per second while emitting
  std::vector<ParticleBurst> bursts;
  FloatRange lifetime{1};
  FloatRange speed{5};
  float direction = 90;
  float spread = 360;
  float radius = 0;
  FloatRange size{0.1f};
  Vec2 sizeOverLife{1, 1};
  Color startColor = Color::white();
  Color endColor = Color::white();
  float gravity = 0;
  Space simulationSpace = Space::World;
  int maxParticles = 1000;
  Sprite sprite;
  /// Drawn through the main camera; off when something else draws the particles (the interface).
  bool drawInWorld = true;

  /// Starts emitting from the start of a cycle; no change while it plays.
  void play();
  /// Stops emitting; the particles that exist live out their lives.
  void stop();
  /// Removes every particle at once.
  void clear();
  /// Emits `count` particles now, playing or not (up to maxParticles alive).
  void emit(int count);
  /// Emitting, or a finished one-shot cycle whose particles still live.
  bool isPlaying() const { return state_.playing; }
  int particleCount() const { return static_cast<int>(state_.particles.size()); }
  const std::vector<Particle>& particles() const { return state_.particles; }

  void onEnabled() override;
  void onDisabled() override;
  void onFrame() override;
  void render(const RenderView& view, DrawListBuilder& out) override;

 private:
  // Runtime state; a copy (template instance) starts without particles.
  struct State {
    std::vector<Particle> particles;
    bool playing = false, emitting = false, reported = false;
    float cycleTime = 0;
    float rateCarry = 0;
    State() = default;
    State(const State&) {}
    State& operator=(const State&) { return *this; }
  };
  void spawn();
  void emitOver(float from, float to);
  void fireBursts(float from, float to);
  State state_;
};

}  // namespace td
