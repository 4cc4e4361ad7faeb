// Sprite bank, picture list and subpalette writers of the data kit.
#include "sprite_bank_writer.h"

#include "base/byte_codec.h"

// Each run is a word with the rows to go down in its low half and the move along the row in its
// high half, then a count byte and the pixels. The move is two for each column, from the end of
// the previous run. After a run that ends before column 3, one at column 0 of the next row moves
// by -6, giving 0xFFFA0001.
std::vector<uint8_t> encodeRleStream(const IndexedImage& image) {
    ByteBuffer out;
    int row = 0, column = 0;  // where the previous run ended
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width;) {
            // Negative pixels are transparent: they are not stored, only skipped by the next run's
            // move.
            if (image.pixels[size_t(y * image.width + x)] < 0) {
                ++x;
                continue;
            }
            // The count is one byte, so 300 opaque pixels become runs of 255 and 45, the second
            // with no move.
            int end = x;
            while (end < image.width && end - x < 255 && image.pixels[size_t(y * image.width + end)] >= 0) ++end;
            const uint32_t down = uint32_t(y - row);
            const uint32_t move = uint16_t(int16_t((x - column) * 2));
            out.u32(down | (move << 16));
            out.u8(uint8_t(end - x));
            for (int i = x; i < end; ++i) out.u8(uint8_t(image.pixels[size_t(y * image.width + i)]));
            row = y;
            column = end;
            x = end;
        }
    }
    // Ends the stream; an image with no opaque pixel consists of this word alone.
    out.i32(-1);
    return out.data();
}

// Fills the group up with zeros to whole palettes of 256, so 300 colours become 512. The index
// returned is what the sprites take as `paletteGroup`.
int SpriteBankWriter::addPalettes(const std::vector<uint16_t>& colours) {
    palettes_.push_back(colours);
    palettes_.back().resize((colours.size() + 255) / 256 * 256, 0);
    return int(palettes_.size()) - 1;
}

// The number the first cell of the next page would get, so it changes with each page added.
int SpriteBankWriter::nextCell() const {
    int cells = firstCell_;
    for (const BankPage& page : pages_) cells += page.columns * page.rows;
    return cells;
}

// The empty stream makes build() encode the image itself.
int SpriteBankWriter::addSprite(const IndexedImage& image, int paletteGroup) {
    sprites_.push_back({image, paletteGroup, {}});
    return firstSprite_ + int(sprites_.size()) - 1;
}

// The stream is written unchanged by build(); the image here carries only the size for the record.
int SpriteBankWriter::addRawSprite(const std::vector<uint8_t>& stream, int width, int height, int paletteGroup) {
    IndexedImage size;
    size.width = width;
    size.height = height;
    sprites_.push_back({size, paletteGroup, stream});
    return firstSprite_ + int(sprites_.size()) - 1;
}

std::vector<uint8_t> SpriteBankWriter::build() const {
    // The blob: palettes first (keeping them on even offsets), then streams.
    ByteBuffer blob;
    std::vector<uint32_t> paletteOffsets;
    for (const auto& group : palettes_) {
        paletteOffsets.push_back(uint32_t(blob.size()));
        for (uint16_t c : group) blob.u16(c);
    }
    ByteBuffer records;
    for (const Sprite& s : sprites_) {
        // A group out of range, such as -1, gives a sprite with no palette. Its offset of 0 is
        // also that of the first group, so the palette count of 0 tells the two apart.
        const bool hasPalette = s.paletteGroup >= 0 && size_t(s.paletteGroup) < palettes_.size();
        const std::vector<uint8_t> stream = s.raw.empty() ? encodeRleStream(s.image) : s.raw;
        // Taken before the stream is appended, so it is where the stream begins in the blob.
        records.u32(uint32_t(blob.size()));
        records.u32(hasPalette ? paletteOffsets[size_t(s.paletteGroup)] : 0);
        records.i32(s.image.width);
        records.i32(s.image.height);
        records.u32(hasPalette ? uint32_t(palettes_[size_t(s.paletteGroup)].size() / 256) : 0);
        blob.bytes(stream);
    }
    // Counts only this bank's own cells, without the `firstCell_` that nextCell() starts from.
    int cells = 0;
    for (const BankPage& p : pages_) cells += p.columns * p.rows;
    ByteBuffer out;
    out.i32(wantsBackground_ ? 1 : 0);
    out.i32(int32_t(pages_.size()));
    out.i32(cells);
    out.i32(int32_t(sprites_.size()));
    out.i32(int32_t(blob.size()));
    for (const BankPage& p : pages_) {
        for (int v : {p.cellWidth, p.cellHeight, p.columns, p.rows, p.systemMemory}) out.i32(v);
        for (uint16_t c : p.pixels) out.u16(c);
    }
    out.bytes(records.data());
    out.bytes(blob.data());
    return out.data();
}

// Offsets count bytes from the start of the blob, not of the section: after a first picture of 2
// by 2 pixels the second is at 8.
std::vector<uint8_t> buildPictureList(const std::vector<Picture565>& pictures) {
    ByteBuffer blob, records;
    for (const Picture565& p : pictures) {
        records.u32(uint32_t(blob.size()));
        records.i32(p.width);
        records.i32(p.height);
        for (uint16_t c : p.pixels) blob.u16(c);
    }
    ByteBuffer out;
    out.i32(int32_t(pictures.size()));
    out.i32(int32_t(blob.size()));
    out.i32(16);
    out.bytes(records.data());
    out.bytes(blob.data());
    return out.data();
}

// As with the pictures, offsets are in bytes within the blob. The two counts are written as given,
// not derived from the number of colours.
std::vector<uint8_t> buildSubpaletteSection(const std::vector<SubpaletteRecord>& records) {
    ByteBuffer blob, table;
    for (const SubpaletteRecord& r : records) {
        table.u32(uint32_t(blob.size()));
        table.i32(r.key);
        table.i32(r.countA);
        table.i32(r.countB);
        for (uint16_t c : r.colours) blob.u16(c);
    }
    ByteBuffer out;
    out.i32(int32_t(records.size()));
    out.i32(int32_t(blob.size()));
    out.bytes(table.data());
    out.bytes(blob.data());
    return out.data();
}
