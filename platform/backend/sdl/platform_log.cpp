/*
 * Adds a sink to a log that maps each line's level to an SDL priority.
 */
#include "platform/backend/sdl/platform_log.h"

#include <SDL.h>

#include <string>

namespace td {

void echoToPlatformLog(Log& log) {
  log.addSink([](LogLevel level, std::string_view line) {
    const SDL_LogPriority priority = level == LogLevel::Error     ? SDL_LOG_PRIORITY_ERROR
                                     : level == LogLevel::Warning ? SDL_LOG_PRIORITY_WARN
                                                                  : SDL_LOG_PRIORITY_INFO;
    // A string_view need not end in a null, which %s relies on.
    const std::string text(line);
    SDL_LogMessage(SDL_LOG_CATEGORY_APPLICATION, priority, "%s", text.c_str());
  });
}

}  // namespace td
