// Where the window finds what to draw and where it hands its font measures: the world's render service.
#pragma once

#include "platform/backend/sdl/sdl_game.h"

td::DrawListSource drawListSource();
td::TextMetricsSink textMetricsSink();
