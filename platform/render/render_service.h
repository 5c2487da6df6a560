// The world's drawing: each frame it builds the draw list that a backend draws (and a headless run
// keeps): the main camera's background, the world's renderers by sorting layer and order through the
// main camera, then the interface overlays (canvases) by their sorting order.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/system.h"
#include "platform/render/draw_list.h"
#include "platform/render/renderer.h"

namespace td {

class Camera;
class World;

class RenderService final : public System {
 public:
  static constexpr ServicePlace kPlace = ServicePlace::Drawing;
  explicit RenderService(World& world);

  /// The list built by the last frame's drawing (empty before the first, and while not wanted).
  const DrawList& drawList() const { return list_; }
  /// Whether the frame builds its draw list; a headless run that nothing draws from turns it off.
  bool drawListWanted() const { return wanted_; }
  void setDrawListWanted(bool wanted) { wanted_ = wanted; }
  /// Screen size in pixels, as the input service knows it (the backend sets it).
  Vec2 screenSize() const;

  TextMetrics& textMetrics() { return *metrics_; }
  /// A backend's measure of its real font; null keeps the current one.
  void setTextMetrics(std::unique_ptr<TextMetrics> m);
  /// Changes whenever the measure does, so that widths measured with it can be kept until then.
  uint64_t textMetricsVersion() const { return metricsVersion_; }

  /// The active, enabled camera on the first active object tagged "MainCamera", or null.
  Camera* mainCamera();
  /// The view of the main camera for this screen (a default view when there is none).
  RenderView view();

  /// Runs around the building of each draw list: `before` may move things for the picture only (bodies
  /// between their physics steps), `after` must put them back. Empty: nothing runs.
  void setAroundDrawing(std::function<void()> before, std::function<void()> after) {
    beforeDrawing_ = std::move(before);
    afterDrawing_ = std::move(after);
  }
  /// Draws the main camera between its poses at the last two physics steps, by how far the game time
  /// is into the next one, as moving bodies are drawn; moves made outside the steps show as they are.
  void setCameraBetweenSteps(bool on) { cameraBetweenSteps_ = on; }
  /// Notes where the main camera is after each physics step.
  void simulate(double step) override;

  /// Painters drawn after the world, in the order added (the interface adds one for all canvases).
  using Overlay = std::function<void(DrawListBuilder&)>;
  void addOverlay(Overlay painter) { overlays_.push_back(std::move(painter)); }

  /// Builds the frame's list now (the frame loop does this in its drawing phase).
  void draw() override;

  // Renderers register while they are enabled and active.
  void add(Renderer* r);
  void remove(Renderer* r);
  size_t rendererCount() const { return renderers_.size(); }

 private:
  void build();
  struct Entry {
    Renderer* r;
    uint64_t seq;
    int layer = 0, order = 0;  // the sorting keys as sorted_ was last put in order by
  };
  World& world_;
  DrawList list_;
  std::unique_ptr<TextMetrics> metrics_;
  uint64_t metricsVersion_ = 1;
  Handle<Camera> main_;
  std::vector<Entry> renderers_;
  std::vector<Entry> sorted_;  // by sorting keys, kept between frames
  bool sortedStale_ = true;    // a renderer came or went since sorted_ was made
  uint64_t nextSeq_ = 0;
  std::vector<Overlay> overlays_;
  bool wanted_ = true;
  bool cameraBetweenSteps_ = false;
  Handle<Camera> steppedCamera_;  // the camera stepCamera_ follows
  Vec2 stepCamera_[2];            // its position after the step before the last, and after the last
  std::function<void()> beforeDrawing_, afterDrawing_;
};

}  // namespace td
