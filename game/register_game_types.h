// Every behaviour class of the game that content may name.
#pragma once

namespace td {
class TypeRegistry;
}

void registerGameTypes(td::TypeRegistry& types);
