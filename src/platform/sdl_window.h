// Shared inside the platform layer only: the SDL window that the presentation
// and the scripted input need. Nothing above the platform includes this.
#pragma once
#include <cstdint>

struct SDL_Window;
struct SDL_Texture;

namespace plat {

// The game's window, or nullptr when none exists.
SDL_Window* sdlWindow();

// The device number of scripted relative motion and buttons: like a device
// read in counts, they report no pointer position, so the window's pump
// takes only their motion and buttons.
constexpr uint32_t kScriptedMouse = 0x5C17;

// The window point that the presentation's scaling maps onto frame pixel
// (x, y); false while no presentation is set up.
bool frameToWindow(int x, int y, int& windowX, int& windowY);

// Shows the last presented frame again: the window lost its picture (it was
// covered or resized) while the game, whose frame did not change, presents
// nothing new.
void repaintWindow();

// The texture that keeps the presented frame in window pixels, row by row
// as the presents converted them (nullptr before the first mode).
SDL_Texture* presentationTexture();

}  // namespace plat
