// Makes the physics components known to content (scene and template files name them by class).
#pragma once

#include "platform/core/reflection.h"

namespace td {

void registerPhysicsTypes(TypeRegistry& types);

}  // namespace td
