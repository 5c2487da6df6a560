// Where the window finds what to draw and where it hands its font measures: the world's render service.
#pragma once

#include "platform/backend/sdl/sdl_game.h"

td::DrawListSource drawListSource();
td::TextMetricsSink textMetricsSink();
/// The window draws each moving body, and the main camera, between their last two physics steps, by how
/// far the game time is into the next one; the game itself only ever sees the stepped poses.
void drawBetweenSteps(td::World& world);
