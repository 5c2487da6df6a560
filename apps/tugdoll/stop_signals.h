// SIGTERM (a shutdown, the system ending the app) and SIGINT (Ctrl-C) end the game as its own quit does,
// so the quit handlers run and save. The handler only raises a flag; the frame loops read it between
// frames.
#pragma once

/// Installs the handlers; call before the world exists, so that a signal during set-up is kept too.
void installStopSignals();
/// Whether SIGTERM or SIGINT has arrived since installStopSignals().
bool stopSignalled();
