// Every component class that content may name: the engine modules' and the game's.
#pragma once

namespace td {
class TypeRegistry;
}

void registerAllTypes(td::TypeRegistry& types);
