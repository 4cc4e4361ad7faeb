// Shared inside the platform layer only: the SDL window that the presentation
// and the scripted input need. Nothing above the platform includes this.
#pragma once

struct SDL_Window;

namespace plat {

// The game's window, or nullptr when none exists.
SDL_Window* sdlWindow();

}  // namespace plat
