/*
 * Ends a level when the living character, or an object tagged as a bubble, enters the trigger. The
 * entry switches off the play objects, records the next level, shows a praise text and starts a
 * routine that reveals the finish objects. Later entries repeat the switching, recording and
 * revealing, but the text is chosen once and levelFinished is emitted once. From the first entry
 * on, each frame also clears the death flag.
 */
#include "game/level_flow/game_finish_tent.h"

#include "game/level_flow/heartly_happy.h"
#include "game/level_flow/level_progress.h"
#include "game/persistence/behaviours/persistance_manager.h"
#include "game/player/effector_object.h"
#include "game/player/line_rend_between_cursor_and_player.h"
#include "game/session/game_session.h"
#include "platform/core/world.h"
#include "platform/physics/collider_2d.h"
#include "platform/ui/text.h"

void GameFinishTent::reflect(td::Reflect<GameFinishTent>& r) {
  r.field("_FinishObjects", &GameFinishTent::_FinishObjects)
      .field("_particles", &GameFinishTent::_particles)
      .field("_FinishDisableObjects", &GameFinishTent::_FinishDisableObjects)
      .field("_achievementText", &GameFinishTent::_achievementText)
      .op("AddThings", &GameFinishTent::AddThings);
}
TD_DEFINE_COMPONENT(GameFinishTent)

std::string GameFinishTent::PraiseText(int wordIndex, int picture) {
  // Picture 3 gives a dash, the praise word and then "<sprite=3>"; a word index outside the list
  // makes at() throw.
  return "-" + std::string(kPraiseWords.at(static_cast<size_t>(wordIndex))) +
         "<sprite=" + std::to_string(picture) + ">";
}

void GameFinishTent::AddThings() {
  td::World& w = world();
  _hh = w.findObjectOfType<HeartlyHappy>();
  if (!_hh) w.log().write("Cant find Happy heart");
  _cursor = w.findObjectOfType<Effector_Object>();
  if (!_cursor) w.log().write("Cant find Cursor");
}

void GameFinishTent::onStarted() {
  if (auto* line = world().findObjectOfType<LineRend_betweenCursorAndPlayer>()) Line = &line->object();
  AddThings();
}

void GameFinishTent::onTriggerEnter(td::Collider2D& other) {
  const td::Object& who = other.object();
  if (!(who.compareTag("Player") || who.compareTag("bubble")) || GameSession::of(world()).KillPlayer) return;

  for (const auto& o : _FinishDisableObjects)
    if (o) o->setActive(false);
  if (Line) Line->setActive(false);
  // Read before the flag is set, so only the first accepted entry counts as the arrival.
  const bool arrivedNow = !PlayerTriggerEnter;
  PlayerTriggerEnter = true;

  // Without the cursor the character floats and cannot break; the face keeps its current look.
  if (_cursor) _cursor->setEnabled(false);
  if (_hh) _hh->setEnabled(false);

  LevelProgress& progress = LevelProgress::of(world());
  const int next = progress.levelAfter(world().activeSceneIndex());
  // The next level goes both into the save data, if there is a PersistanceManager, and into
  // LevelProgress below.
  if (auto* pm = PersistanceManager::Instance(world())) pm->carData.LevelIndex = next;
  progress.reached(next);

  if (!TextChangedOnce) {
    const int word = world().random().range(0, static_cast<int>(kPraiseWords.size()));
    const int picture = world().random().range(0, kPraisePictures);
    if (_achievementText) _achievementText->setText(PraiseText(word, picture));
    TextChangedOnce = true;
  }
  startRoutine(EnablingSlowly());
  // Emitted last, so listeners find the progress already recorded and the praise text set.
  if (arrivedNow) GameSession::of(world()).levelFinished.emit();
}

td::Routine GameFinishTent::EnablingSlowly() {
  for (const auto& o : _particles)
    if (o) o->setActive(true);
  for (size_t i = 0; i < _FinishObjects.size(); ++i) {
    // Activation is spread out, one object per frame: three objects need two waits. The list is
    // indexed afresh after each wait, so no reference into it is held across a suspension.
    if (i > 0) co_await td::NextFrame{};
    if (const auto& o = _FinishObjects[i]) o->setActive(true);
  }
}

void GameFinishTent::onFrame() {
  // A death flagged after the finish is undone on the next frame, so a finished level does not
  // stay lost.
  if (PlayerTriggerEnter) GameSession::of(world()).KillPlayer = false;
}
