// One slot of the PAF video library: the film's header, colour table and
// picture, and the ring the film is read through with its positions.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/paf_lib.h"
#include "platform/event.h"

struct cPafLib::Slot {
    enum State { FILE = 2, MEMORY = 3 };
    State state = MEMORY;
    tPafHeader header;
    std::vector<uint16_t> colours = std::vector<uint16_t>(kPafColourTableSize, 0);
    std::string subtitle;
    std::string problem;
    std::vector<uint16_t> frame;

    // The ring: a file slot's own buffer (with room for a wrapped chunk
    // beyond ringSize), or a memory slot's film itself, which never wraps.
    // Zeroed by calloc, whose fresh pages cost nothing until the reader
    // writes them: a film may declare a ring of many megabytes.
    struct tFree {
        void operator()(uint8_t* bytes) const { std::free(bytes); }
    };
    std::unique_ptr<uint8_t[], tFree> ownRing;
    const uint8_t* ring = nullptr;
    int64_t ringSize = 0;
    int64_t end = 0;  // header plus chunk data, as the header gives it
    std::unique_ptr<cPafSource> source;  // a file slot's film

    // Positions count bytes of the film from its start; the ring holds byte
    // p at p % ringSize. The reader moves `written`, `scanned` and `done`,
    // the main thread `audio` and `parse`, all under the library's lock.
    int64_t written = 0, audio = 0, parse = 0, scanned = 0;
    bool done = false;     // the reader will read nothing more
    bool badHead = false;  // the chunk at `scanned` cannot be whole

    bool playOnce = false, playing = false, stalled = false;
    int audioStream = -1, language = -1;
    int32_t subtitleLast = 0, frames = 0, timeBase = 0, stallStart = 0, ticksPerFrame = 1;
    int stalls = 0;
    int stream = 0;  // the sound library's stream, 0 none
    uint8_t silence = 0;
    std::unique_ptr<plat::Event> atStart, atHalf;

    void resetPositions();
    // Bytes the reader may fill without reaching what is still to be used,
    // less one.
    int64_t freeSpace() const;
    // Copies n bytes at film position `at` out of the ring.
    void readRing(int64_t at, uint8_t* out, size_t n) const;
    // The n bytes at `at` in one piece: a part that wrapped past the ring's
    // end is copied behind it (main thread only).
    const uint8_t* contiguous(int64_t at, size_t n);
    // Moves `scanned` over every chunk now read whole.
    void scanChunks();
    // Type and size of the chunk at `at` (whose head must be read).
    void chunkHead(int64_t at, int32_t& type, int32_t& size) const;
};
