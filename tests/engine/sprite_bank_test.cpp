// Sprite banks merged into one numbering, picture lists, and the refusal of
// sections whose records do not fit their bytes.
#include <gtest/gtest.h>

#include "base/byte_codec.h"
#include "graphics_fixture.h"

namespace {

// One colour index fills the whole square, so reading a single drawn pixel is enough to tell which
// sprite it came from.
IndexedImage square(int side, int index) {
    IndexedImage image{side, side, std::vector<int>(size_t(side * side), index)};
    return image;
}

// A bank with `sprites` small sprites, `pages` pages of 2x1 cells of 8x8.
std::vector<uint8_t> bank(int sprites, int pages = 1, bool background = false) {
    SpriteBankWriter w;
    w.setWantsBackgroundPage(background);
    for (int p = 0; p < pages; ++p) w.addPage({8, 8, 2, 1, 0, std::vector<uint16_t>(16 * 8, uint16_t(p + 1))});
    const int group = w.addPalettes(identityPalette());
    // Sprite i uses colour index i + 1 within its own bank. Numbering restarts at 1 in each bank,
    // so a sprite number that has been shifted by the wrong amount shows up as a wrong colour.
    for (int i = 0; i < sprites; ++i) w.addSprite(square(4, i + 1), group);
    return w.build();
}

class SpriteBankTest : public GraphicsFixture {};

// Each page brings two cells, so the first bank ends at sprite 3 and cell 2, and the second adds
// ten sprites and four cells to end at 13 and 6. The ends are exclusive, which makes one bank's
// end the first number of the next.
TEST_F(SpriteBankTest, AddedBanksContinueTheNumberingAndReleaseCutsBack) {
    openDisplay();
    const std::string path = writeData({{"[GRAPH_SPR]", bank(3)},
                                        {"[GRAPH_MENU]", bank(10, 2, true)},
                                        {"[SCREEN]", bank(2)}});
    ASSERT_EQ(lib.loadSpriteBank(path, "[GRAPH_SPR]"), 1);
    ASSERT_EQ(lib.addSpriteBank("[GRAPH_MENU]"), 1);
    EXPECT_EQ(lib.bankSpriteEnd(0), 3);
    EXPECT_EQ(lib.bankSpriteEnd(1), 13);
    EXPECT_EQ(lib.bankCellEnd(1), 6);
    EXPECT_TRUE(lib.hasBackgroundPage());
    // The added bank's first sprite draws its own first colour.
    lib.drawSprite(lib.bankSpriteEnd(0), 10, 10, lib.sprite(3).palette);
    EXPECT_EQ(px(10, 10), 1);
    lib.drawSprite(4, 20, 10, lib.sprite(4).palette);
    EXPECT_EQ(px(20, 10), 2);

    ASSERT_EQ(lib.addSpriteBank("[SCREEN]"), 1);
    // Dropping the third bank must bring the totals back to 13 sprites and 1 + 2 = 3 pages. The
    // background page came with the second bank, so it survives this cut and disappears with the
    // next one.
    lib.releaseSpriteBanks(2, 1);
    EXPECT_EQ(lib.bankCount(), 2);
    EXPECT_EQ(lib.spriteCount(), 13);
    EXPECT_EQ(lib.pageCount(), 3);
    EXPECT_TRUE(lib.hasBackgroundPage());
    lib.releaseSpriteBanks(1, 0);
    EXPECT_EQ(lib.spriteCount(), 3);
    EXPECT_EQ(lib.cellCount(), 2);
    EXPECT_FALSE(lib.hasBackgroundPage());
}

TEST_F(SpriteBankTest, ANinthBankIsRefusedAndChangesNothing) {
    openDisplay();
    const std::string path = writeData({{"[B]", bank(1)}});
    ASSERT_EQ(lib.loadSpriteBank(path, "[B]"), 1);
    // Seven additions after the first load reach the limit of eight banks. The same section may be
    // added repeatedly, and each copy gets its own sprite numbers.
    for (int i = 1; i < 8; ++i) ASSERT_EQ(lib.addSpriteBank("[B]"), 1);
    EXPECT_EQ(lib.addSpriteBank("[B]"), 0);
    EXPECT_EQ(lib.bankCount(), 8);
    EXPECT_EQ(lib.spriteCount(), 8);
    EXPECT_EQ(lib.addSpriteBank("[MISSING]"), 0);
}

// With no pages the sprite data follows the header directly. A loader that expected at least one
// page would read the sprite record as a page.
TEST_F(SpriteBankTest, ABankWithoutCellsReadsNoPages) {
    openDisplay();
    std::vector<uint8_t> b = bank(1, 0);
    ASSERT_EQ(lib.loadSpriteBank(writeData({{"[B]", b}}), "[B]"), 1);
    EXPECT_EQ(lib.pageCount(), 0);
    EXPECT_EQ(lib.spriteCount(), 1);
}

// Each case damages one field of a good bank of one page (2 cells) and one sprite.
struct Damage {
    const char* what;
    size_t offset;  // byte offset in the section
    uint32_t value;
};
// A page is a 20-byte header and 16 x 8 pixels of 2 bytes, 276 in all. After the 20-byte bank
// header the sprite record therefore starts at 296 and the blob at 316. These offsets hold only
// for a bank of one page and one sprite.
constexpr size_t kPageBytes = 20 + 16 * 8 * 2;
constexpr size_t kRecord = 20 + kPageBytes;  // the sprite record
constexpr size_t kBlob = kRecord + 20;

class BadBank : public SpriteBankTest, public testing::WithParamInterface<Damage> {};

// Adding and loading fail differently. A refused addition leaves the good bank's 2 sprites and 2
// cells in place, while a refused load has already given up the earlier banks and leaves nothing.
TEST_P(BadBank, IsRefusedWithNothingLoaded) {
    openDisplay();
    std::vector<uint8_t> b = bank(1);
    ByteWriter(b.data(), b.size()).u32(GetParam().offset, GetParam().value);
    const std::string path = writeData({{"[GOOD]", bank(2)}, {"[BAD]", b}});
    ASSERT_EQ(lib.loadSpriteBank(path, "[GOOD]"), 1);
    EXPECT_EQ(lib.addSpriteBank("[BAD]"), 0);
    EXPECT_EQ(lib.bankCount(), 1);
    EXPECT_EQ(lib.spriteCount(), 2);
    EXPECT_EQ(lib.cellCount(), 2);
    EXPECT_EQ(lib.loadSpriteBank(path, "[BAD]"), 0);
    EXPECT_EQ(lib.spriteCount(), 0);
    EXPECT_EQ(lib.cellCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Damages, BadBank,
    testing::Values(Damage{"more cells in the pages than the bank names", 8, 1},
                    Damage{"fewer cells in the pages than the bank names", 8, 3},
                    Damage{"a negative sprite count", 12, 0xFFFFFFFF},
                    Damage{"a blob larger than the section", 16, 0x7FFFFFFF},
                    Damage{"a page too large", 20 + 8, 100000},
                    Damage{"a stream offset past the blob", kRecord, 0x10000},
                    Damage{"a palette past the blob", kRecord + 16, 2},
                    Damage{"a palette on an odd offset", kRecord + 4, 1},
                    Damage{"a sprite narrower than its runs", kRecord + 8, 3},
                    Damage{"a sprite shorter than its runs", kRecord + 12, 3},
                    Damage{"a run moving left of the sprite", kBlob + 512 + 9, 0xFFF60001},
                    Damage{"a stream without an end", kBlob + 512 + 36, 0}),
    [](const testing::TestParamInfo<Damage>& info) {
        // Test names may hold only letters, digits and underscores, so the spaces and hyphens of
        // the description are replaced. The cast keeps a negative char from reaching isalnum,
        // which is undefined for it.
        std::string name = info.param.what;
        for (char& c : name) c = std::isalnum(uint8_t(c)) ? c : '_';
        return name;
    });

TEST_F(SpriteBankTest, PicturesLoadAndBadListsAreRefused) {
    openDisplay();
    Picture565 pic{2, 2, {1, 2, 3, 4}};
    std::vector<uint8_t> bad = buildPictureList({pic});
    // The 2 x 2 picture has 4 pixels in 8 bytes, while a width of 3 needs 6 pixels in 12 bytes.
    // The refusal must also drop the picture loaded just before.
    ByteWriter(bad.data(), bad.size()).i32(12 + 4, 3);  // width 3 runs past the blob
    std::vector<uint8_t> short8 = buildPictureList({pic});
    ByteWriter(short8.data(), short8.size()).i32(8, 8);  // 8-bit pixels
    const std::string path = writeData({{"[PICT]", buildPictureList({pic})}, {"[BAD]", bad}, {"[BAD8]", short8}});
    ASSERT_EQ(lib.loadPictures(path, "[PICT]"), 1);
    ASSERT_EQ(lib.pictureCount(), 1);
    EXPECT_EQ(lib.picture(0).pixels[3], 4);
    EXPECT_EQ(lib.loadPictures(path, "[BAD]"), 0);
    EXPECT_EQ(lib.pictureCount(), 0);
    EXPECT_EQ(lib.loadPictures(path, "[BAD8]"), 0);
}

TEST_F(SpriteBankTest, A555DisplayConvertsPagesPalettesAndPicturesOnceEach) {
    openDisplay(640, 480, tPixelFormat::rgb555());
    SpriteBankWriter w;
    w.addPage({1, 1, 1, 1, 0, {0x07E0}});
    std::vector<uint16_t> palette(256, 0xF800);
    const int group = w.addPalettes(palette);
    w.addSprite(square(2, 0), group);
    w.addSprite(square(2, 0), group);  // shares the palette
    const std::string path = writeData({{"[B]", w.build()}, {"[P]", buildPictureList({{1, 1, {0x001F}}})}});
    ASSERT_EQ(lib.loadSpriteBank(path, "[B]"), 1);
    // Going from 565 to 555 drops the lowest green bit and moves red and green down by one: 0x07E0
    // becomes 0x03E0 and 0xF800 becomes 0x7C00. Blue keeps its place. Converting the shared
    // palette once per sprite would turn 0x7C00 into 0x3E00.
    EXPECT_EQ(lib.cell(0).page->pixel(0, 0), 0x03E0);
    EXPECT_EQ(lib.sprite(1).palette[0], 0x7C00) << "a shared palette is converted once";
    ASSERT_EQ(lib.loadPictures(path, "[P]"), 1);
    EXPECT_EQ(lib.picture(0).pixels[0], 0x001F);
}

// A palette laid over a stream: converting it for a 555 display turns the
// run's count of 2 (next to a pixel byte of 1) into 130, which must be
// refused rather than drawn past the sprite.
TEST_F(SpriteBankTest, AStreamThatAPaletteConversionSpoilsIsRefused) {
    SpriteBankWriter w;
    // The 512 colours take 1024 bytes, so the raw stream starts at blob offset 1024 and its run
    // count is at 1028.
    const int group = w.addPalettes(std::vector<uint16_t>(512, 0));
    w.addRawSprite({0, 0, 0, 0, 2, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF}, 2, 1, group);
    std::vector<uint8_t> bytes = w.build();
    // From 520 one palette of 512 bytes reaches to 1032 and takes in the count at 1028. Count 2
    // and pixel 1 read as the colour 0x0102, which becomes 0x0082 in 555: the count byte is now
    // 0x82, or 130, for a sprite 2 pixels wide.
    storeLe<int32_t>(bytes.data() + 20 + 4, 520);  // the palette covers the run's count
    storeLe<uint32_t>(bytes.data() + 20 + 16, 1);
    // The same bytes are accepted on a 565 display, where nothing is converted. This shows that
    // the stream has to be checked in the state in which it will be drawn.
    for (bool rgb555 : {false, true}) {
        openDisplay(640, 480, rgb555 ? tPixelFormat::rgb555() : tPixelFormat::rgb565());
        const std::string path = writeData({{"[B]", bytes}});
        EXPECT_EQ(lib.loadSpriteBank(path, "[B]"), rgb555 ? 0 : 1) << (rgb555 ? "555" : "565");
        lib.release();
    }
}

}  // namespace
