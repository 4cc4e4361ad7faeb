// The data kit's PAF encoder: frame payloads from explicit blocks or from a
// picture of 2x2 colour cells, and whole PAF files with palette, audio,
// subtitle and frame chunks.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/byte_codec.h"

// One block of a frame: opcode 0..14 with its colour indices, or 15 with
// `skip` (0..15: this block and skip + 2 more stay as they were).
struct PafBlock {
    uint8_t opcode = 0;
    uint8_t skip = 0;
    std::vector<uint16_t> indices;
};

// A frame payload: colour offset, opcode nibbles, colour groups (padded to
// whole groups of eight).
std::vector<uint8_t> encodePafBlocks(const std::vector<PafBlock>& blocks);
// The payload of a frame that changes nothing.
std::vector<uint8_t> encodeUnchangedPafFrame();

// A frame from a picture given as one colour index per 2x2 cell
// ((width / 2) x (height / 2) cells): blocks equal to `previous` (when given)
// are skipped in runs, one-colour blocks take opcode 1, the rest opcode 2.
std::vector<uint8_t> encodePafPicture(const std::vector<uint16_t>& cells, const std::vector<uint16_t>* previous,
                                      int width, int height);

class PafFileWriter {
public:
    PafFileWriter(int width, int height, int framesPerSecond);
    // Audio format index 0..11 (0xFFFF: none) and PCM bytes per audio chunk.
    void setAudio(int formatIndex, int chunkBytes, int streams);
    void setSubtitleLanguages(int count) { languages_ = count; }
    // The pre-buffer (header fields 6 and 12 together).
    void setPreBuffer(int32_t bytes) { preBuffer_ = bytes; }
    void addPalette(const std::vector<uint8_t>& rgb);  // 4096 x 3 bytes
    void addAudio(int stream, const std::vector<uint8_t>& pcm);
    void addSubtitle(int language, int lastFrame, const std::string& text);
    void addFrame(const std::vector<uint8_t>& payload);
    void addChunk(int32_t type, const std::vector<uint8_t>& payload);
    // The file: header then chunks. Header fields may be overridden after.
    std::vector<uint8_t> bytes() const;

private:
    int width_, height_, fps_;
    int formatIndex_ = 0xFFFF;
    int chunkBytes_ = 0;
    int streams_ = 0;
    int languages_ = 0;
    int frames_ = 0;
    int32_t largest_ = 0;
    int32_t preBuffer_ = -1;
    ByteBuffer chunks_;
};

// Sets header field `index` (0..31) of a PAF file's bytes.
void setPafHeaderField(std::vector<uint8_t>& file, int index, int32_t value);

