// LevelSelectManager: the level select screen. It lays out one button per level in a grid; the levels up
// to the furthest one reached open their scene, the others show a lock and only click. The back key
// returns to the main menu.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/reflection.h"
#include "platform/core/template.h"
#include "platform/render/sprite.h"

namespace td {
class Text;
}  // namespace td

class LevelSelectManager : public td::Behaviour {
  TD_COMPONENT(LevelSelectManager)
 public:
  /// One button per level: a Button with a child "Label" (Text) for the number and a child "Lock".
  td::TemplateRef _buttonTemplate;
  /// The buttons' parent on the canvas; the grid is centred on it.
  td::Handle<td::Object> _grid;
  int LevelCount = 25;
  int Columns = 5;
  /// Distance between the centres of neighbouring buttons, in canvas units.
  td::Vec2 CellSize{230, 170};
  /// The look of the button of the level to continue from, which Play in the main menu opens.
  td::Sprite _continueSprite;
  /// Every coin-total display of the screen.
  std::vector<td::Handle<td::Text>> _coins;

  /// The button of level `number` (1 for "Level 1"); nullptr before the screen starts.
  td::Object* buttonOf(int number) const;
  /// The level can be opened: the build list holds it and the player has reached it.
  bool isOpen(int number);

  /// Opens level `number`, or only clicks when it is locked.
  void OpenLevel(int number);
  void BackButton();

  void onStarted() override;
  void onFrame() override;

 private:
  int buildIndexOf(int number);
  void click();
  void punch();

  std::vector<td::Handle<td::Object>> buttons_;
};
