// The symbol section writer, field by field through the byte codec.
#include "symbol_section_writer.h"

#include "base/byte_codec.h"

std::vector<uint8_t> buildSymbolSection(const std::vector<tSymbolRecord>& records) {
    ByteBuffer out;
    out.i32(static_cast<int32_t>(records.size()));
    for (const tSymbolRecord& r : records) {
        out.u8(r.ownPalette);
        out.i32(r.unitSprite);
        out.u16(r.unitType);
        out.i32(r.buttonSprite);
        out.i32(r.hotspot);
        out.i32(r.smallSprite);
    }
    return out.data();
}
