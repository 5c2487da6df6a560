/*
 * Hands the camera, renderer and animator component types to the caller's registry one by one; it
 * keeps no state, and a further type needs its own line here.
 */
#include "platform/render/register_render_types.h"

#include "platform/core/reflection.h"
#include "platform/render/animator.h"
#include "platform/render/camera.h"
#include "platform/render/line_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_renderer.h"

namespace td {

void registerRenderTypes(TypeRegistry& types) {
  types.add<Camera>();
  types.add<SpriteRenderer>();
  types.add<LineRenderer>();
  types.add<ParticleSystem>();
  types.add<Animator>();
}

}  // namespace td
