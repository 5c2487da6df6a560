// tugdoll --check-content: every scene of the build list read and instantiated as the game would, with
// every template, sprite, sound and animation it names, so that a typo in a level nobody opened today
// still fails the run that checks it.
#pragma once

#include <string>
#include <vector>

struct ContentCheck {
  /// One line each: "<file>: object '<path>': field '<field>' <what>" where the loader knows them.
  std::vector<std::string> problems;
  /// One line saying what was checked.
  std::string summary;
};

/// Checks the content folder; never throws for bad content.
ContentCheck checkContent(const std::string& contentDir);
