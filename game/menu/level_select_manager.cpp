/*
 * Builds the level buttons once at start and then keeps the coin totals current and watches the
 * back key. Level numbers start at 1 and are turned into build indices through LevelProgress,
 * which also decides what is open. That state is read when the buttons are built and again when a
 * level is opened. Sounds go through the persistent object and are skipped when there is none.
 */
#include "game/menu/level_select_manager.h"

#include <string>

#include "game/level_flow/level_progress.h"
#include "game/persistence/behaviours/persistance_manager.h"
#include "game/session/scenes.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_layout.h"
#include "platform/ui/text.h"

void LevelSelectManager::reflect(td::Reflect<LevelSelectManager>& r) {
  r.field("_buttonTemplate", &LevelSelectManager::_buttonTemplate)
      .field("_grid", &LevelSelectManager::_grid)
      .field("LevelCount", &LevelSelectManager::LevelCount)
      .field("Columns", &LevelSelectManager::Columns)
      .field("CellSize", &LevelSelectManager::CellSize)
      .field("_continueSprite", &LevelSelectManager::_continueSprite)
      .field("_coins", &LevelSelectManager::_coins)
      .op("OpenLevel", &LevelSelectManager::OpenLevel)
      .op("BackButton", &LevelSelectManager::BackButton);
}
TD_DEFINE_COMPONENT(LevelSelectManager)

td::Object* LevelSelectManager::buttonOf(int number) const {
  if (number < 1 || static_cast<size_t>(number) > buttons_.size()) return nullptr;
  return buttons_[static_cast<size_t>(number - 1)].get();
}

// If the first level has build index 3, level 5 has index 3 + 5 - 1 = 7.
int LevelSelectManager::buildIndexOf(int number) {
  return LevelProgress::of(world()).firstLevel() + number - 1;
}

bool LevelSelectManager::isOpen(int number) {
  if (number < 1 || number > LevelCount) return false;
  LevelProgress& progress = LevelProgress::of(world());
  const int index = buildIndexOf(number);
  return progress.isLevel(index) && index <= progress.furthestReached();
}

void LevelSelectManager::onStarted() {
  td::World& w = world();
  const std::string where = "LevelSelectManager on '" + object().path() + "': ";
  if (!_buttonTemplate || !_grid) {
    w.fail(where + "_buttonTemplate and _grid must be set");
    return;
  }
  // Columns is a divisor below, so it must be positive; a LevelCount of 0 is allowed and gives an
  // empty grid.
  if (LevelCount < 0 || Columns < 1) {
    w.fail(where + "LevelCount must be at least 0 and Columns at least 1");
    return;
  }
  // Rounds up so that a partly filled last row counts: 7 levels in 5 columns give 11 / 5 = 2 rows.
  const int rows = (LevelCount + Columns - 1) / Columns;
  auto* pm = PersistanceManager::Instance(w);
  const int continueAt = pm ? pm->carData.LevelIndex : -1;
  for (int n = 1; n <= LevelCount; ++n) {
    const int col = (n - 1) % Columns, row = (n - 1) / Columns;
    td::Object* b = w.instantiate(*_buttonTemplate, {}, {}, _grid.get());
    b->setName("Level" + std::to_string(n));
    // Offsets are measured from the middle of the grid, with y growing upward. With 25 levels, 5
    // columns and 230 by 170 cells, level 1 lands at (-460, 340) and level 25 at (460, -340).
    if (auto* layout = b->getComponent<td::RectLayout>())
      layout->setAnchoredPosition(
          {(static_cast<float>(col) - static_cast<float>(Columns - 1) / 2) * CellSize.x,
           (static_cast<float>(rows - 1) / 2 - static_cast<float>(row)) * CellSize.y});
    const bool open = isOpen(n);
    // The highlight needs an open level and a sprite to show; without the sprite the label keeps
    // its colour too.
    const bool continues = open && buildIndexOf(n) == continueAt && !_continueSprite.empty();
    if (td::Object* lock = b->findChild("Lock")) lock->setActive(!open);
    if (td::Object* label = b->findChild("Label")) {
      label->setActive(open);
      if (auto* text = label->getComponent<td::Text>()) {
        text->setText(std::to_string(n));
        if (continues) text->setColor(td::Color::white());
      }
    }
    if (auto* image = b->getComponent<td::Image>(); image && continues) image->setSprite(_continueSprite);
    if (auto* button = b->getComponent<td::Button>()) {
      button->interactable = open;
      // n is captured by value, so each button keeps its own number after the loop moves on.
      button->addClickListener([this, n] { OpenLevel(n); });
    }
    // Added in level order, which lets buttonOf find level n at position n - 1.
    buttons_.emplace_back(b);
  }
}

void LevelSelectManager::onFrame() {
  td::World& w = world();
  // The totals are rewritten each frame, so a change in the saved coins shows without any
  // notification.
  if (auto* pm = PersistanceManager::Instance(w))
    for (const auto& label : _coins)
      if (label) label->setText(std::to_string(pm->carData.coins));
  if (w.service<td::Input>().keyDown(td::Input::kBack)) BackButton();
}

void LevelSelectManager::OpenLevel(int number) {
  // Checked here as well as on the button, because OpenLevel is also an op that can be called with
  // a number directly.
  if (!isOpen(number)) {
    click();
    return;
  }
  punch();
  world().loadScene(buildIndexOf(number));
}

void LevelSelectManager::BackButton() {
  click();
  world().loadScene(scenes::kMainMenu);
}

void LevelSelectManager::click() {
  if (auto* pm = PersistanceManager::Instance(world())) pm->NormalClick();
}

void LevelSelectManager::punch() {
  if (auto* pm = PersistanceManager::Instance(world())) pm->BuyButtons();
}
