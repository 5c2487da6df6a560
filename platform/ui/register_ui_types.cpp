/*
 * Hands the interface's component classes to the given registry one by one; a further component
 * class needs its own line here before this call registers it.
 */
#include "platform/ui/register_ui_types.h"

#include "platform/core/reflection.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_layout.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_particles.h"

namespace td {

void registerUiTypes(TypeRegistry& types) {
  types.add<Canvas>();
  types.add<RectLayout>();
  types.add<Image>();
  types.add<Text>();
  types.add<Button>();
  types.add<Slider>();
  types.add<RectMask>();
  types.add<UiParticles>();
}

}  // namespace td
