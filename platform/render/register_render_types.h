// The rendering components that content may name.
#pragma once

namespace td {
class TypeRegistry;
void registerRenderTypes(TypeRegistry& types);
}  // namespace td
