// Writes PAF frames and files for the tests and the demo installation.
#include "paf_writer.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "base/byte_codec.h"


namespace {

// Colour indices each opcode takes, by opcode; encodePafBlocks() refuses a block with any other
// number.
constexpr int kIndicesPerOpcode[16] = {0, 1, 4, 3, 3, 3, 7, 7, 7, 7, 10, 10, 10, 10, 16, 0};

// Eight indices to 12 bytes: the inverse of the decoder's unpacking.
void appendGroup(ByteBuffer& out, const uint16_t* v) {
    // The first six indices fill the low 24 bits of three words, and the last two are split over
    // the top bytes. With v[6] = 0xABC and v[7] = 0x123 these are 0x12, 0x3A and 0xBC. Unlike the
    // first six, v[6] and v[7] are not masked, so they must be below 0x1000.
    const uint32_t t0 = uint32_t(v[7]) >> 4;
    const uint32_t t1 = ((uint32_t(v[7]) & 0xF) << 4) | (uint32_t(v[6]) >> 8);
    const uint32_t t2 = uint32_t(v[6]) & 0xFF;
    out.u32((v[0] & 0xFFFu) | ((v[1] & 0xFFFu) << 12) | (t0 << 24));
    out.u32((v[2] & 0xFFFu) | ((v[3] & 0xFFFu) << 12) | (t1 << 24));
    out.u32((v[4] & 0xFFFu) | ((v[5] & 0xFFFu) << 12) | (t2 << 24));
}

}  // namespace

std::vector<uint8_t> encodePafBlocks(const std::vector<PafBlock>& blocks) {
    std::vector<uint8_t> nibbles;
    std::vector<uint16_t> indices;
    for (const PafBlock& block : blocks) {
        if (block.opcode > 15 || block.skip > 15) throw std::invalid_argument("PAF block out of range");
        if (block.indices.size() != size_t(kIndicesPerOpcode[block.opcode])) {
            throw std::invalid_argument("PAF block has the wrong number of colours");
        }
        nibbles.push_back(block.opcode);
        // The skip length follows its opcode directly in the nibble stream and so may land in the
        // next byte.
        if (block.opcode == 15) nibbles.push_back(block.skip);
        indices.insert(indices.end(), block.indices.begin(), block.indices.end());
    }
    ByteBuffer out;
    out.u32(0);  // where the colour groups start, known once the nibbles are in
    for (size_t i = 0; i < nibbles.size(); i += 2) {
        // The earlier nibble goes into the low half; an odd count leaves the last high half 0.
        const uint8_t high = i + 1 < nibbles.size() ? nibbles[i + 1] : 0;
        out.u8(uint8_t(nibbles[i] | (high << 4)));
    }
    // Three nibbles take two bytes, so the colours then start at 4 + 2 = 6.
    out.patchU32(0, uint32_t(out.size()));
    // Rounds up to a multiple of eight, since appendGroup() reads eight at a time: 5 indices
    // become 8, and none stay none.
    indices.resize((indices.size() + 7) / 8 * 8, 0);
    for (size_t i = 0; i < indices.size(); i += 8) appendGroup(out, &indices[i]);
    return std::move(out.data());
}

// Just a colour offset of 0, which encodePafBlocks() never produces: its offset is at least 4.
std::vector<uint8_t> encodeUnchangedPafFrame() { return std::vector<uint8_t>(4, 0); }

std::vector<uint8_t> encodePafPicture(const std::vector<uint16_t>& cells, const std::vector<uint16_t>* previous,
                                      int width, int height) {
    const int cellsWide = width / 2;
    std::vector<PafBlock> blocks;
    int unchanged = 0;
    auto flushRun = [&] {
        // One skip covers 3 to 18 blocks, stored as 0 to 15. A run of 20 becomes one skip of 18
        // and two blocks of opcode 0.
        while (unchanged >= 3) {
            const int run = std::min(unchanged, 18);
            blocks.push_back({15, uint8_t(run - 3), {}});
            unchanged -= run;
        }
        for (; unchanged > 0; --unchanged) blocks.push_back({0, 0, {}});
    };
    // A block is 4 x 4 pixels, or 2 x 2 cells. Pixels beyond the last whole block get no block, so
    // both sizes should be multiples of 4.
    for (int by = 0; by < height / 4; ++by) {
        for (int bx = 0; bx < width / 4; ++bx) {
            uint16_t q[4];
            bool same = previous != nullptr;
            for (int i = 0; i < 4; ++i) {
                // Cells are read left to right, then down. In a picture 8 pixels wide, the second
                // block takes cells 2, 3, 6 and 7.
                const size_t cell = size_t(by * 2 + i / 2) * size_t(cellsWide) + size_t(bx * 2 + i % 2);
                q[i] = cells[cell];
                same = same && (*previous)[cell] == q[i];
            }
            if (same) {
                ++unchanged;
                continue;
            }
            // Blocks have no position of their own, so the waiting run must be written before this
            // one. Runs carry on across row ends.
            flushRun();
            if (q[0] == q[1] && q[0] == q[2] && q[0] == q[3]) {
                blocks.push_back({1, 0, {q[0]}});
            } else {
                blocks.push_back({2, 0, {q[0], q[1], q[2], q[3]}});
            }
        }
    }
    flushRun();
    return encodePafBlocks(blocks);
}

PafFileWriter::PafFileWriter(int width, int height, int framesPerSecond)
    : width_(width), height_(height), fps_(framesPerSecond) {}

void PafFileWriter::setAudio(int formatIndex, int chunkBytes, int streams) {
    formatIndex_ = formatIndex;
    chunkBytes_ = chunkBytes;
    streams_ = streams;
}

void PafFileWriter::addChunk(int32_t type, const std::vector<uint8_t>& payload) {
    chunks_.i32(type);
    chunks_.u32(uint32_t(payload.size()));
    chunks_.bytes(payload);
    // The largest chunk is counted with its 8 bytes of type and size.
    largest_ = std::max(largest_, int32_t(payload.size() + 8));
}

void PafFileWriter::addPalette(const std::vector<uint8_t>& rgb) { addChunk(1, rgb); }

void PafFileWriter::addAudio(int stream, const std::vector<uint8_t>& pcm) {
    ByteBuffer payload;
    payload.i32(stream);
    payload.bytes(pcm);
    addChunk(2, payload.data());
}

void PafFileWriter::addSubtitle(int language, int lastFrame, const std::string& text) {
    ByteBuffer payload;
    payload.i32(language);
    payload.i32(lastFrame);
    payload.bytes(text.data(), text.size());
    payload.u8(0);
    addChunk(3, payload.data());
}

// Only this call raises the frame count in the header; a type 4 chunk passed to addChunk() does
// not.
void PafFileWriter::addFrame(const std::vector<uint8_t>& payload) {
    addChunk(4, payload);
    ++frames_;
}

std::vector<uint8_t> PafFileWriter::bytes() const {
    std::vector<uint8_t> file(128, 0);
    ByteWriter header(file.data(), file.size());
    // A negative value means none was set: then all chunks are taken, up to 65536 bytes.
    const int32_t preBuffer = preBuffer_ >= 0 ? preBuffer_ : std::min<int32_t>(int32_t(chunks_.size()), 65536);
    // The pre-buffer is split over fields 6 and 12, the odd byte going to field 12: 7 gives 3 and
    // 4.
    const int32_t fields[15] = {0, 0, frames_, width_, height_, fps_, preBuffer / 2, streams_, languages_, 0,
                                int32_t(chunks_.size()), largest_, preBuffer - preBuffer / 2, formatIndex_,
                                chunkBytes_};
    // The fields must be filled in before the insert below, which may move the buffer the writer
    // points into.
    for (int i = 0; i < 15; ++i) header.i32(size_t(i) * 4, fields[i]);
    file.insert(file.end(), chunks_.data().begin(), chunks_.data().end());
    return file;
}

void setPafHeaderField(std::vector<uint8_t>& file, int index, int32_t value) {
    ByteWriter(file.data(), std::min<size_t>(file.size(), 128)).i32(size_t(index) * 4, value);
}

