// An hour of game time in Level 1, headless: pulls, deaths from a heavy fall and restarts, with the
// persistent object saving every second all along. Resident memory after the first ten minutes stays
// where it was, the log stays within its cap, and the save on disk is whole at the end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "game/level_flow/game_manager.h"
#include "game/persistence/behaviours/persistance_manager.h"
#include "game/persistence/binary_serializer.h"
#include "platform/physics/rigidbody_2d.h"
#include "tests/support/game_world.h"

namespace {

long residentKiB() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

class Player {
 public:
  explicit Player(gametest::GameWorld& w) : w_(w) {}

  GameManager& gm() { return w_.get<GameManager>("GameManager"); }
  td::Object& character() { return *gm()._player; }
  td::Vec2 torso() { return character().findChild("Torso")->transform().position().xy(); }

  void play(double seconds) {
    const int frames = static_cast<int>(seconds / kDt + 0.5);
    w_.frames(frames, kDt);
    played_ += frames * kDt;
  }
  /// Holds the pointer a little right of and above the torso for `seconds`, following it.
  void pull(double seconds) {
    for (double t = 0; t < seconds; t += kDt) {
      const td::Vec2 at = w_.screenOf(torso() + td::Vec2{6, 1});
      if (t == 0) {
        w_.press(at);
      } else {
        w_.input().feedPointerMove(at);
      }
      play(kDt);
    }
    w_.release();
  }
  /// A fall into the pit after the step, down to the kill zone. (Dropped lying flat, the character
  /// lands head and body together and survives even high drops onto flat ground.)
  void fall() {
    const td::Vec3 by{kPitX - torso().x, 2, 0};
    character().transform().setPosition(character().transform().position() + by);
    for (auto& part : character().children())
      if (auto* body = part->getComponent<td::Rigidbody2D>()) body->setVelocity({0, 0});
  }
  double played() const { return played_; }

  static constexpr double kDt = 0.1;  // five physics steps a frame
  static constexpr float kPitX = -12;

 private:
  gametest::GameWorld& w_;
  double played_ = 0;
};

TEST(Soak, AnHourOfPullsDeathsAndRestartsKeepsMemoryFlat) {
  gametest::GameWorld w;
  ASSERT_TRUE(w.enterFromMenu("Level 1")) << w->failure();
  Player p(w);
  int deaths = 0, restarts = 0;
  long settled = 0;
  for (int round = 0; p.played() < 3600; ++round) {
    if (settled == 0 && p.played() >= 600) settled = residentKiB();
    p.pull(2);
    p.play(3);
    if (round % 3 == 1) {
      p.fall();
      p.play(5);  // the death panel comes after 4 seconds
      if (w.session().KillPlayer) ++deaths;
    }
    if (round % 3 != 0) {
      p.gm().RestartButton();
      p.play(0.2);  // the reload takes effect at the end of a frame, the starts in the next
      ++restarts;
    }
    ASSERT_FALSE(w->failed()) << w->failure();
  }
  const long grown = residentKiB() - settled;
  EXPECT_GT(deaths, 100);
  EXPECT_GT(restarts, 200);
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer holds freed memory back on purpose; its leak check at exit speaks for memory here.
  (void)grown;
#else
  EXPECT_LT(grown, 8 * 1024) << "resident memory grew by " << grown << " KiB over fifty minutes of play";
#endif
  EXPECT_LE(w->log().lines().size(), td::Log::kMaxLines);

  PersistanceManager::Instance(*w)->WaitForSaves();
  EXPECT_EQ(BinarySerializer::Load<CarIndexData>("cardata").LevelIndex, 3);
  EXPECT_FALSE(w->log().contains("Cannot")) << w->log().lines().back();
}

}  // namespace
