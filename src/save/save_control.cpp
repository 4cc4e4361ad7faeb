#include "save/save_control.h"
#include <new>
#include <vector>

cSaveControl* saveControl = nullptr;

#include "save/save_block.h"

bool cSaveBody::reserve(size_t count) {
    std::vector<uint8_t>& data = bytes.data();
    if (data.capacity() - data.size() >= count) return true;
    // Grow by at least half again so a long run of blocks copies the body a
    // few times, not once per block.
    size_t want = data.size() + count;
    size_t grown = data.capacity() + data.capacity() / 2;
    try {
        data.reserve(want > grown ? want : grown);
    } catch (const std::bad_alloc&) {
        return false;
    }
    ++copies;
    return true;
}
