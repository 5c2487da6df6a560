/*
 * Keeps the registered canvases, hooks painting into the render service as an overlay, and
 * supplies the canvases in drawing order. Painting refills a kept vector through sortCanvases; hit
 * testing takes a new one from sortedCanvases and walks it backwards.
 */
#include "platform/ui/ui_service.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/render/render_service.h"
#include "platform/ui/canvas.h"

namespace td {

UiService::UiService(World& world) : world_(world) {
  world.service<RenderService>().addOverlay([this](DrawListBuilder& out) { paint(out); });
}

void UiService::add(Canvas* c) {
  for (const CanvasEntry& e : canvases_)
    if (e.canvas == c) return;
  canvases_.push_back({c, nextSeq_++});
}

void UiService::remove(Canvas* c) {
  std::erase_if(canvases_, [c](const CanvasEntry& e) { return e.canvas == c; });
}

std::vector<UiService::CanvasEntry> UiService::sortedCanvases() const {
  std::vector<CanvasEntry> out;
  sortCanvases(out);
  return out;
}

void UiService::sortCanvases(std::vector<CanvasEntry>& out) const {
  out.clear();
  for (const CanvasEntry& e : canvases_)
    // A canvas inside another one is drawn with it.
    if (Canvas::rootOf(e.canvas->object()) == e.canvas) out.push_back(e);
  std::sort(out.begin(), out.end(), [](const CanvasEntry& a, const CanvasEntry& b) {
    if (a.canvas->sortingOrder != b.canvas->sortingOrder)
      return a.canvas->sortingOrder < b.canvas->sortingOrder;
    // std::sort may reorder equals, so the registration number decides. A canvas removed and added
    // again gets a new number and comes last among its equals.
    return a.seq < b.seq;
  });
}

}  // namespace td
