// The log through the platform's own: standard error on the desktop, the system log on a phone (where
// standard error goes nowhere).
#pragma once

#include "platform/core/log.h"

namespace td {

/// Every later line of `log` also goes to the platform's log at its level.
void echoToPlatformLog(Log& log);

}  // namespace td
