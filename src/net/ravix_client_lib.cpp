#include "net/ravix_client_lib.h"

cRavixClientLib* ravixClientLib = nullptr;

int cRavixClientLib::init(const tRavixStart& start, cSocketLib* sockets,
                          cCryptographyLib* crypto) {
    start_ = start;
    // The host name comes from a setting; keep it terminated whatever it held.
    start_.hostName[sizeof(start_.hostName) - 1] = '\0';
    sockets_ = sockets;
    crypto_ = crypto;
    return 0;
}

void cRavixClientLib::release() {
    start_ = {};
    sockets_ = nullptr;
    crypto_ = nullptr;
}
