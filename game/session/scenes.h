// The scenes the game code moves between by build index or name; the levels follow one another by
// build index from the one named "Level 1".
#pragma once

namespace scenes {
inline constexpr int kMainMenu = 0;
inline constexpr int kStore = 1;
inline constexpr int kLevelSelect = 2;
inline constexpr const char* kFirstLevel = "Level 1";
inline constexpr int kFirstLevelIndex = 3;
}  // namespace scenes
