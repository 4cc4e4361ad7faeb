#include "save/save_control.h"

cSaveControl* saveControl = nullptr;
