// The table-driven 16-bit check value of the synchronisation texts.
#include "save/sync_checksum.h"

void makeCrc16Table(uint16_t* table) {
    for (uint32_t i = 0; i < kCrc16TableEntries; ++i) {
        uint32_t r = i << 16;
        for (int bit = 31; bit >= 16; --bit)
            if (r >> bit & 1) r ^= 0x18005u << (bit - 16);
        table[i] = uint16_t(r);
    }
}

int32_t crc16Words(const uint16_t* table, uint8_t* data, size_t length) {
    // The padding byte of an odd length and the closing zero word.
    data[length] = data[length + 1] = data[length + 2] = 0;
    const size_t words = (length + 1) / 2;
    uint32_t crc = uint32_t(data[0]) << 8 | data[1];
    for (size_t w = 1; w <= words; ++w) {
        const uint32_t next = uint32_t(data[2 * w]) << 8 | data[2 * w + 1];
        crc = table[crc] ^ next;
    }
    return int32_t(crc);
}
