// The data kit's writer of the types' command pages.
#include "command_page_writer.h"

#include "base/byte_codec.h"

std::vector<uint8_t> CommandPageWriter::build() const {
    ByteBuffer out;
    out.i32(int32_t(records_.size()));
    for (const tCommandPagesDef& def : records_) {
        out.i32(def.type);
        for (const std::vector<uint16_t>& page : def.pages) {
            // Held at 255 because the cast would turn 256 into 0.
            out.u8(uint8_t(page.size() > 255 ? 255 : page.size()));
            // Pages have a fixed length: three ids are followed by nine zeros, and the count tells
            // them apart.
            for (size_t i = 0; i < size_t(kCommandPageSize); ++i) out.u16(i < page.size() ? page[i] : 0);
        }
    }
    return std::move(out.data());
}
