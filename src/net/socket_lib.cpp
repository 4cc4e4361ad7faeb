#include "net/socket_lib.h"

cSocketLib* socketLib = nullptr;

int cSocketLib::startup() {
    started_ = true;
    return 0;
}
