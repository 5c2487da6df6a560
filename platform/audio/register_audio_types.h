// The audio components that content may name.
#pragma once

namespace td {
class TypeRegistry;
void registerAudioTypes(TypeRegistry& types);
}  // namespace td
