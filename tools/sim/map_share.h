// Before a networked battle of the runner: a machine whose own installation
// lacks the battle's map gets it from the host through the file transfer, into
// its installation's map folder, so that it plays the very map the host plays.
// The host serves the machines that ask until each has told it that it holds
// every block; machines that have the map take no part.
//
// Driven in steps, like the protocol's start, so one thread can drive several
// machines. Every message that arrives while the map is shared is taken: call
// it before the start handshake, when no other message is due. The runner
// shares the map this way for machines whose own installation (`--install
// M=DIR`) lacks it, and holds every machine back until all are done.
#pragma once
#include <cstdint>
#include <string>

#include "net/file_transfer.h"

class cMapShare {
public:
    explicit cMapShare(cProtocolTransport& transport, tFileClock clock = plat::monotonic100ns);

    // The host: offers `mapName` in `mapsFolder` to `receivers` machines. 0
    // when the map cannot be read.
    int beginServe(const std::string& mapsFolder, const std::string& mapName, int32_t receivers);
    // A machine without the map: asks the host for it, to be written as
    // `mapName` in `mapsFolder`. 0 when the name is not a plain file name.
    int beginFetch(int32_t hostId, const std::string& mapsFolder, const std::string& mapName);
    // Takes what arrived and moves the transfer on: -1 while it goes on, 1
    // when it is done, 0 when it failed (the fetch gave up or was cancelled).
    int step();

private:
    cProtocolTransport& transport_;
    cFileTransfer transfer_;
    bool serving_ = false;
    int32_t hostId_ = 0;
    int32_t receivers_ = 0;
    int32_t ready_ = 0;  // machines that have become receivers
    int result_ = 0;
};
