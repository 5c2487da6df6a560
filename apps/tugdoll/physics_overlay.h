// What the F3 overlay draws over the game: every collider's outline and every joint with its load.
#pragma once

#include "platform/backend/sdl/sdl_game.h"

td::OverlaySource physicsOverlay();
