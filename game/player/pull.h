// Whether the player is pulling the character: the primary pointer is held and its press began on the
// level. A press that began on an interface control belongs to the control for as long as it is held.
#pragma once

namespace td {
class World;
}

bool isPulling(td::World& w);
