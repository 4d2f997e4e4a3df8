// Movies in the running program: files found in the game folder, the guard
// marker in the settings store, the pump, and the movie closed when the
// interpreter returns to the shell.
#pragma once

#include "shell/runtime.h"

namespace tovrel {

void wire_movies(Runtime& rt);
// Once the game folder is known: a game with a movie folder starts loading
// FFmpeg's libraries.
void start_movies(Runtime& rt);
void close_movie(Runtime& rt);

} // namespace tovrel
