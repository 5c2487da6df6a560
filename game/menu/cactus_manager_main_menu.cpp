#include "game/menu/cactus_manager_main_menu.h"

#include <cmath>
#include <string>

#include "game/level_objects/destructable_objects.h"
#include "platform/core/world.h"

void CactusManagerMainMenu::reflect(td::Reflect<CactusManagerMainMenu>& r) {
  r.field("_cacPrefabs", &CactusManagerMainMenu::_cacPrefabs)
      .field("Cac01Y", &CactusManagerMainMenu::Cac01Y)
      .field("Cac02Y", &CactusManagerMainMenu::Cac02Y)
      .field("Cac03Y", &CactusManagerMainMenu::Cac03Y);
}
TD_DEFINE_COMPONENT(CactusManagerMainMenu)

void CactusManagerMainMenu::onStarted() {
  td::World& w = world();
  for (size_t i = 0; i < 3; ++i) {
    if (i >= _cacPrefabs.size() || !_cacPrefabs[i]) {
      w.fail("CactusManagerMainMenu on '" + object().path() +
             "': _cacPrefabs needs three cactus templates, entry " + std::to_string(i) + " is missing");
      return;
    }
  }
  // A copy of the game's stream: the layout follows the seed, and the levels played after the menu
  // draw the same numbers whatever the menu shows.
  td::Random rnd = w.random();
  InstantiatedCactuses.clear();
  const int k1 = rnd.range(0, 3);
  const float x1 = rnd.range(-6.0f, 0.0f);
  InstantiatedCactuses.emplace_back(place(k1, x1));
  const int k2 = rnd.range(0, 3);
  // At least three of the six whole places are always far enough from x1.
  int x2 = rnd.range(-6, 0);
  while (std::fabs(static_cast<float>(x2) - x1) < kMinGap) x2 = rnd.range(-6, 0);
  InstantiatedCactuses.emplace_back(place(k2, static_cast<float>(x2)));
}

td::Object* CactusManagerMainMenu::place(int kind, float x) {
  td::World& w = world();
  td::Object* cactus = w.instantiate(*_cacPrefabs[static_cast<size_t>(kind)], {x, -3, 0});
  // Depth stays 1: a flat depth scale would make the transform degenerate.
  cactus->transform().setLocalScale({kScale, kScale, 1});
  const float heights[] = {Cac01Y, Cac02Y, Cac03Y};
  cactus->transform().setPosition({x, heights[kind], 0});
  if (auto* d = cactus->getComponent<DestructableObjects>())
    d->MainMenu = true;
  else
    w.fail("CactusManagerMainMenu on '" + object().path() + "': cactus template " + std::to_string(kind) +
           " has no DestructableObjects");
  cactus->setParent(&object());
  return cactus;
}
