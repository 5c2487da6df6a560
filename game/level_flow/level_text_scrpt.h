// LevelTextScrpt: the level title. The label on its first child shows the scene's name, or a text of
// the scene's own choosing.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace td {
class Text;
}  // namespace td

class LevelTextScrpt : public td::Behaviour {
  TD_COMPONENT(LevelTextScrpt)
 public:
  td::Handle<td::Text> _text;
  /// Show `NewText` in place of the scene's name.
  bool ChangeDefaultText = false;
  std::string NewText;

  void onStarted() override;
};
