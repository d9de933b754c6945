#pragma once
// The libraries under SDL (ALSA, the Wayland client) and SDL itself print their own
// diagnostics to stderr, several lines before the game's one line saying what it does about
// it. They are kept off the terminal; the game's own line says what the player needs.

namespace engine {

/// Takes the libraries' messages off stderr. Call before SDL starts a subsystem; calling it
/// again does nothing. A library that isn't loaded is left alone (nothing new is linked).
void keepLibraryNoiseOffTheTerminal();

}  // namespace engine
