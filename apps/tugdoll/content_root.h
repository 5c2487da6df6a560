// Where the game's content is, so that the game runs from its build folder, from an installed prefix
// and from a copy moved anywhere else.
#pragma once

#include <string>
#include <vector>

/// The folders tried, in order: "content" beside the program, the installed data folder found from the
/// program's folder (`installedFromProgram`, relative to it), then the source tree's (`sourceTree`).
std::vector<std::string> contentRootCandidates(const std::string& programDir,
                                               const std::string& installedFromProgram,
                                               const std::string& sourceTree);
/// The first candidate holding a build.json; the last candidate when none does, so that the error
/// names a folder.
std::string findContentRoot(const std::vector<std::string>& candidates);
