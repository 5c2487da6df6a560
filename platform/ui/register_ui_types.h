// The interface components that content may name.
#pragma once

namespace td {
class TypeRegistry;
void registerUiTypes(TypeRegistry& types);
}  // namespace td
