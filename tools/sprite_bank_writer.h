// Writers of sprite banks, picture lists and "[SUBPALETA]" sections, and the
// run-length encoder that turns ordinary images into sprites.
#pragma once
#include <cstdint>
#include <vector>

// An image of palette indices; -1 marks a transparent pixel.
struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<int> pixels;  // width * height, row by row
};

// A run-length stream of the image: runs of at most 255 opaque pixels.
std::vector<uint8_t> encodeRleStream(const IndexedImage& image);

// A page of equal cells, pixels in RGB 565 row by row.
struct BankPage {
    int cellWidth = 0, cellHeight = 0, columns = 0, rows = 0, systemMemory = 0;
    std::vector<uint16_t> pixels;
};

class SpriteBankWriter {
public:
    void setWantsBackgroundPage(bool wants) { wantsBackground_ = wants; }
    // A bank loaded after others numbers its sprites and cells on from
    // theirs: the numbers this writer hands out start there.
    void setNumberBase(int firstSprite, int firstCell) { firstSprite_ = firstSprite, firstCell_ = firstCell; }
    int firstCell() const { return firstCell_; }
    // The number the next page's first cell gets.
    int nextCell() const;
    void addPage(const BankPage& page) { pages_.push_back(page); }
    // Palettes of 256 RGB 565 colours, stored together; returns the id of
    // the group, which sprites name.
    int addPalettes(const std::vector<uint16_t>& colours);
    // A sprite drawn through the palette group (its count of palettes is the
    // group's); -1 for a sprite without palettes (shadows, distortion).
    int addSprite(const IndexedImage& image, int paletteGroup);
    // A sprite with a stream made by hand (tests of the stream rules).
    int addRawSprite(const std::vector<uint8_t>& stream, int width, int height, int paletteGroup);

    std::vector<uint8_t> build() const;

private:
    struct Sprite {
        IndexedImage image;
        int paletteGroup;
        std::vector<uint8_t> raw;  // used instead of the image when not empty
    };
    bool wantsBackground_ = false;
    int firstSprite_ = 0, firstCell_ = 0;
    std::vector<BankPage> pages_;
    std::vector<std::vector<uint16_t>> palettes_;
    std::vector<Sprite> sprites_;
};

// An ordinary image in RGB 565 and the picture list that holds such images.
struct Picture565 {
    int width = 0, height = 0;
    std::vector<uint16_t> pixels;
};
std::vector<uint8_t> buildPictureList(const std::vector<Picture565>& pictures);

// One "[SUBPALETA]" record: countA x countB palettes of 256 RGB 565 colours.
struct SubpaletteRecord {
    int32_t key = 0, countA = 1, countB = 1;
    std::vector<uint16_t> colours;
};
std::vector<uint8_t> buildSubpaletteSection(const std::vector<SubpaletteRecord>& records);
