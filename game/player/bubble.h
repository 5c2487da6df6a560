// bubble: the timed protective power-up around the character. Its process-wide state is read by the
// character's layer rules, the face and the bubble's countdown bar.
#pragma once

class bubble {
 public:
  /// True exactly while a bubble object is active.
  static inline bool isBubbleEnabled = false;
  /// The bubble's duration in seconds; each character's bubble sets it from the saved upgrade.
  static inline float HowLongDoYouWantTheBubble = 4.15f;
};
