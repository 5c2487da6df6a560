/*
 * Resolves the label and writes the title a single time at start, so later changes to NewText or
 * ChangeDefaultText do not reach the label.
 */
#include "game/level_flow/level_text_scrpt.h"

#include "platform/core/world.h"
#include "platform/ui/text.h"

void LevelTextScrpt::reflect(td::Reflect<LevelTextScrpt>& r) {
  r.field("ChangeDefaultText", &LevelTextScrpt::ChangeDefaultText).field("NewText", &LevelTextScrpt::NewText);
}
TD_DEFINE_COMPONENT(LevelTextScrpt)

void LevelTextScrpt::onStarted() {
  td::Object* label = object().child(0);
  _text = label ? label->getComponent<td::Text>() : nullptr;
  if (!_text) {
    world().log().write("LevelTextScrpt: " + object().path() + " has no first child with a Text");
    return;
  }
  _text->setText(ChangeDefaultText ? NewText : world().activeSceneName());
}
