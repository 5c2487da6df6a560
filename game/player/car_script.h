// CarScript: the vehicle of the car power-up. Its process-wide state is read by the cursor, which
// times the car button by it, and by the car's countdown bar.
#pragma once

class CarScript {
 public:
  /// Stay time in seconds of the latest vehicle created.
  static inline float _howLongItWillStay = 0;
  /// A vehicle is out and has not started to leave.
  static inline bool _isCarEnabled = false;
};
