#pragma once
// The desktop's ways of ending a program (SIGTERM at log-out, SIGINT from a terminal, SIGHUP
// when the terminal goes) are a quit like closing the window, at any moment of the window
// game: also before the window and the engine exist, which SDL's own handlers (installed
// with the window, and dropped with the first events pumped) miss. Caught from the start,
// they are kept until the window's loop reads them.

namespace engine {

/// Catches the quit signals from now on; SDL leaves a handler that is already there alone.
void catchQuitSignals();
/// Gives the quit signals back to their default action (a game that plays headless after
/// all, whose loop does not read them); one caught meanwhile is raised again.
void releaseQuitSignals();
/// A quit signal has arrived since `catchQuitSignals`.
bool quitSignalled();

}  // namespace engine
