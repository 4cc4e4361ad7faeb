#include "net/cryptography_lib.h"

cCryptographyLib* cryptographyLib = nullptr;

int cCryptographyLib::init(const char* containerName, int flags) {
    if (!containerName || !*containerName) return 0;
    containerName_ = containerName;
    flags_ = flags;
    return 1;
}

void cCryptographyLib::release() {
    containerName_.clear();
    flags_ = 0;
}
