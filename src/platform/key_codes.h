// The one table between SDL's scancodes and the key codes the game uses: the
// keyboard scan codes of its data (PC set 1 as DirectInput numbers them, with
// bit 7 set for the extended keys) and the virtual key codes of MSG_KEYDOWN.
// The window's key messages, the input library, the widgets and scripted test
// input all go through it.
#pragma once
#include <cstdint>

namespace plat {

enum ScanCode : uint8_t {
    DIK_ESCAPE = 0x01,
    DIK_1 = 0x02, DIK_2, DIK_3, DIK_4, DIK_5, DIK_6, DIK_7, DIK_8, DIK_9, DIK_0,
    DIK_MINUS = 0x0C,
    DIK_EQUALS = 0x0D,
    DIK_BACK = 0x0E,
    DIK_TAB = 0x0F,
    DIK_Q = 0x10, DIK_W, DIK_E, DIK_R, DIK_T, DIK_Y, DIK_U, DIK_I, DIK_O, DIK_P,
    DIK_LBRACKET = 0x1A,
    DIK_RBRACKET = 0x1B,
    DIK_RETURN = 0x1C,
    DIK_LCONTROL = 0x1D,
    DIK_A = 0x1E, DIK_S, DIK_D, DIK_F, DIK_G, DIK_H, DIK_J, DIK_K, DIK_L,
    DIK_SEMICOLON = 0x27,
    DIK_APOSTROPHE = 0x28,
    DIK_GRAVE = 0x29,
    DIK_LSHIFT = 0x2A,
    DIK_BACKSLASH = 0x2B,
    DIK_Z = 0x2C, DIK_X, DIK_C, DIK_V, DIK_B, DIK_N, DIK_M,
    DIK_COMMA = 0x33,
    DIK_PERIOD = 0x34,
    DIK_SLASH = 0x35,
    DIK_RSHIFT = 0x36,
    DIK_MULTIPLY = 0x37,  // keypad *
    DIK_LMENU = 0x38,     // left Alt
    DIK_SPACE = 0x39,
    DIK_CAPITAL = 0x3A,
    DIK_F1 = 0x3B, DIK_F2, DIK_F3, DIK_F4, DIK_F5, DIK_F6, DIK_F7, DIK_F8, DIK_F9, DIK_F10,
    DIK_NUMLOCK = 0x45,
    DIK_SCROLL = 0x46,
    DIK_NUMPAD7 = 0x47, DIK_NUMPAD8, DIK_NUMPAD9,
    DIK_SUBTRACT = 0x4A,
    DIK_NUMPAD4 = 0x4B, DIK_NUMPAD5, DIK_NUMPAD6,
    DIK_ADD = 0x4E,
    DIK_NUMPAD1 = 0x4F, DIK_NUMPAD2, DIK_NUMPAD3,
    DIK_NUMPAD0 = 0x52,
    DIK_DECIMAL = 0x53,
    DIK_OEM_102 = 0x56,
    DIK_F11 = 0x57,
    DIK_F12 = 0x58,
    DIK_NUMPADENTER = 0x9C,
    DIK_RCONTROL = 0x9D,
    DIK_DIVIDE = 0xB5,
    DIK_SYSRQ = 0xB7,     // Print Screen
    DIK_RMENU = 0xB8,     // right Alt
    DIK_PAUSE = 0xC5,
    DIK_HOME = 0xC7,
    DIK_UP = 0xC8,
    DIK_PRIOR = 0xC9,
    DIK_LEFT = 0xCB,
    DIK_RIGHT = 0xCD,
    DIK_END = 0xCF,
    DIK_DOWN = 0xD0,
    DIK_NEXT = 0xD1,
    DIK_INSERT = 0xD2,
    DIK_DELETE = 0xD3,
    DIK_LWIN = 0xDB,
    DIK_RWIN = 0xDC,
    DIK_APPS = 0xDD,
};

// 0 for scancodes the game has no code for (and for out-of-range numbers).
uint8_t dikFromSdlScancode(int sdlScancode);
// The virtual key of MSG_KEYDOWN: the generic VK_SHIFT, VK_CONTROL and VK_MENU
// for either side's modifier, as the system reports them. 0 when unknown.
uint32_t vkFromSdlScancode(int sdlScancode);
// The SDL scancode of a game scan code, 0 (SDL_SCANCODE_UNKNOWN) when none.
int sdlScancodeFromDik(uint8_t dik);

}  // namespace plat
