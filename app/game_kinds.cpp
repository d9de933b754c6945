// The game's component kinds register themselves from their own files; this file keeps the
// game library non-empty while a build holds none yet.
