/*
 * Each frame it reads the torso and cursor positions from Effector_Object, stretches a two-point
 * line between them, and shows line and cursor sprite only during a pull on a living character.
 * The colour comes from the time-out bar's value, compared with the bar's own red limit. Without a
 * cursor or a line renderer the frame does nothing.
 */
#include "game/player/line_rend_between_cursor_and_player.h"

#include "game/player/cursor_time_out_slider.h"
#include "game/player/effector_object.h"
#include "game/player/pull.h"
#include "game/session/game_session.h"
#include "platform/core/world.h"
#include "platform/render/line_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/slider.h"

void LineRend_betweenCursorAndPlayer::reflect(td::Reflect<LineRend_betweenCursorAndPlayer>&) {}
TD_DEFINE_COMPONENT(LineRend_betweenCursorAndPlayer)

void LineRend_betweenCursorAndPlayer::onStarted() {
  EffectorScript = world().findObjectOfType<Effector_Object>();
  LineRend = getComponent<td::LineRenderer>();
  if (td::LineRenderer* line = LineRend.get()) {
    line->setPositionCount(2);
    // Saved before any frame can turn the line red, since onFrame overwrites both colours on the
    // renderer itself.
    StartVal = line->startColor;
    EndVal = line->endColor;
  }
  if (auto* bar = world().findObjectOfType<cursorTimeOutSlider>()) _slider = bar->getComponent<td::Slider>();
}

void LineRend_betweenCursorAndPlayer::onFrame() {
  Effector_Object* cursor = EffectorScript.get();
  td::LineRenderer* line = LineRend.get();
  if (!cursor || !line) return;

  EffectorPos = cursor->transform().position().xy();
  // Between a death and the next spawn the torso may be gone; the line then keeps its last start.
  if (const td::Object* torso = cursor->Player.get()) PlayerPos = torso->transform().position().xy();
  line->setPosition(0, {PlayerPos, 0});
  line->setPosition(1, {EffectorPos, 0});

  // A dead character is not pulled: the line and cursor stay hidden under the death panel.
  const bool held = isPulling(world()) && !GameSession::of(world()).KillPlayer;
  td::SpriteRenderer* cursorSprite = cursor->getComponent<td::SpriteRenderer>();
  line->setEnabled(held);
  if (cursorSprite) cursorSprite->setEnabled(held);

  const td::Slider* bar = _slider.get();
  // Without a bar the line keeps its scene colours and is not turned red.
  if (bar && bar->value() < cursorTimeOutSlider::kRedBelow) {
    line->startColor = line->endColor = td::Color::red();
  } else {
    line->startColor = StartVal;
    line->endColor = EndVal;
  }
  // Comes after the colour choice, so the sprite takes this frame's result: red when the bar is
  // low, otherwise the line's saved end colour.
  if (cursorSprite) cursorSprite->setColor(line->endColor);
}
