#include "app/load_lib.h"

cLoadLib* loadLib = nullptr;
