// A headless display with a graphics library, and data files of sprite banks
// written by the data kit for the graphics tests.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/byte_codec.h"
#include "data_file_writer.h"
#include "engine/graphics_lib.h"
#include "platform/window.h"
#include "sprite_bank_writer.h"
#include "test_support.h"

class GraphicsFixture : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(plat::initVideo());
        ASSERT_TRUE(plat::createWindow("graphics test", plat::defaultWindowProc));
    }
    void TearDown() override {
        lib.release();
        plat::destroyWindow();
        plat::quitVideo();
    }
    // Initialises the library in a display mode and sets the game's colour key.
    void openDisplay(int w = 640, int h = 480, const tPixelFormat& format = tPixelFormat::rgb565()) {
        ASSERT_EQ(lib.init(cGraphicsLib::MODE_PRIMARY_ONLY), 1);
        lib.setScreenFormat(format);
        ASSERT_EQ(lib.setDisplayMode(w, h, 16), 1);
        lib.setColourKey(0xF81F);
    }
    // Writes the sections to a data file and returns its path.
    std::string writeData(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& sections) {
        DataFileWriter data;
        for (const auto& [tag, bytes] : sections) data.addSection(tag, bytes);
        const std::string path = dir.file("data.dat");
        EXPECT_TRUE(data.write(path));
        return path;
    }
    uint16_t px(int x, int y) { return lib.screen().pixel(x, y); }
    uint16_t* screenRow(int y) { return lib.screen().row(y); }

    testsupport::TempDir dir;
    cGraphicsLib lib;
};

// A palette whose entry i is colour i, so golden pixels show the bytes drawn.
inline std::vector<uint16_t> identityPalette() {
    std::vector<uint16_t> p(256);
    for (int i = 0; i < 256; ++i) p[size_t(i)] = uint16_t(i);
    return p;
}

// A run-length stream written run by run: {rows down, pixels along, bytes}.
struct RawRun {
    int down;
    int pixelsAlong;
    std::vector<uint8_t> bytes;
};
inline std::vector<uint8_t> rawStream(const std::vector<RawRun>& runs) {
    ByteBuffer out;
    for (const RawRun& r : runs) {
        out.u16(uint16_t(r.down));
        out.i16(int16_t(r.pixelsAlong * 2));
        out.u8(uint8_t(r.bytes.size()));
        out.bytes(r.bytes);
    }
    out.i32(-1);
    return std::move(out.data());
}
