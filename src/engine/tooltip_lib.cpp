#include "engine/tooltip_lib.h"

cTooltipLib* tooltipLib = nullptr;
