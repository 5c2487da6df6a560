/*
 * Copies the session's current part layer onto its own object every frame, as JointBreak does for
 * the limbs; at start it looks up the neck's JointBreak once and logs a failed lookup.
 */
#include "game/player/face_change_collsion.h"

#include "game/player/joint_break.h"
#include "game/session/game_session.h"
#include "platform/core/world.h"

void FaceChangeCollsion::reflect(td::Reflect<FaceChangeCollsion>&) {}
TD_DEFINE_COMPONENT(FaceChangeCollsion)

void FaceChangeCollsion::onStarted() {
  td::Object* neck = world().find("Neck");
  JointBreak* jb = neck ? neck->getComponent<JointBreak>() : nullptr;
  if (!jb) {
    world().log().write("Couldn't Find Neck!!!!");
    return;
  }
  _jointBreak = jb;
}

void FaceChangeCollsion::onFrame() {
  object().setLayer(GameSession::of(world()).partLayer());
}
