#include "engine/font_lib.h"

cFontLib* fontLib = nullptr;
