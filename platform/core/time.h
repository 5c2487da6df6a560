// Game time as the frame loop keeps it.
#pragma once

namespace td {

struct Time {
  double deltaTime = 0;           // this frame's game time (scaled), 0 while the time scale is 0
  double unscaledDeltaTime = 0;   // this frame's real time, capped
  double smoothDeltaTime = 0;     // running average of deltaTime
  double stepLength = 0.02;       // the fixed physics step
  double time = 0;                // game time since the app started
  double timeSinceSceneLoad = 0;  // game time since the active scene was loaded
  double timeScale = 1;
  long long frameCount = 0;
};

}  // namespace td
