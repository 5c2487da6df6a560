/*
 * Builds the ordered list of folders that may hold the content, then picks the first one with a
 * build.json. The list is made from text alone; the disk is asked only during the pick.
 */
#include "apps/tugdoll/content_root.h"

#include <filesystem>

namespace fs = std::filesystem;

std::vector<std::string> contentRootCandidates(const std::string& programDir,
                                               const std::string& installedFromProgram,
                                               const std::string& sourceTree) {
  std::vector<std::string> out;
  if (!programDir.empty()) {
    const fs::path dir(programDir);
    out.push_back((dir / "content").lexically_normal().string());
    if (!installedFromProgram.empty())
      out.push_back((dir / installedFromProgram).lexically_normal().string());
  }
  if (!sourceTree.empty()) out.push_back(sourceTree);
  return out;
}

std::string findContentRoot(const std::vector<std::string>& candidates) {
  for (const std::string& c : candidates) {
    std::error_code ec;
    if (fs::is_regular_file(fs::path(c) / "build.json", ec)) return c;
  }
  // With no candidate at all the result is "content", relative to the working folder.
  return candidates.empty() ? std::string("content") : candidates.back();
}
