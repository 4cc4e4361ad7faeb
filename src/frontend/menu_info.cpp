// Reading and writing the "[MENU_INFO]" section.
#include "frontend/menu_info.h"

#include <cstring>

#include "base/byte_codec.h"
#include "base/data_file.h"
#include "base/log_file.h"

namespace {

// Turns the menu section's bytes into a tMenuInfo and back. The section is two counts, then the
// fixed-size background records, then the screen records. loadMenuInfo reads it from a data file
// and hands it to parseMenuInfo, which checks counts and size before any record and then each
// record's values. buildMenuInfo writes the same layout, so a change to a record has to be made in
// both directions.
bool terminated(const char* text, size_t size) { return std::memchr(text, 0, size) != nullptr; }

// A record holds six 48-byte video entries, then three numbers from byte 288. In an entry the name
// takes 32 bytes and the next 8 are skipped, which puts x at 40 and y at 44.
bool readBackground(ByteReader& in, size_t at, int number, tMenuBackground& b, std::string& why) {
    for (int v = 0; v < kMaxBackgroundVideos; ++v) {
        const size_t e = at + size_t(v) * kVideoEntrySize;
        in.bytes(e, b.videos[v].fileName, sizeof b.videos[v].fileName);
        b.videos[v].x = in.i32(e + 40);
        b.videos[v].y = in.i32(e + 44);
    }
    b.videoCount = in.i32(at + 288);
    b.firstCell = in.i32(at + 292);
    b.layer2Level = in.i32(at + 296);
    // Backgrounds from kFirstPictureBackground on are still pictures, so a video count other than
    // 0 is refused there.
    const int most = number < kFirstPictureBackground ? kMaxBackgroundVideos : 0;
    if (b.videoCount < 0 || b.videoCount > most)
        return why = "background " + std::to_string(number) + " has " + std::to_string(b.videoCount) + " videos", false;
    // Runs after the count is known to fit the array. Entries beyond the count are not checked, so
    // their names may lack an end.
    for (int v = 0; v < b.videoCount; ++v)
        if (!terminated(b.videos[v].fileName, sizeof b.videos[v].fileName) || !b.videos[v].fileName[0])
            return why = "background " + std::to_string(number) + " names no video file", false;
    return true;
}

// The offsets follow from the sizes: a title of 96 bytes, then two layers of 300 numbers, 1200
// bytes each, at 96 and 1296, then three numbers from 2496.
bool readScreen(ByteReader& in, size_t at, int number, int backgrounds, tMenuScreen& s, std::string& why) {
    in.bytes(at, s.title, sizeof s.title);
    for (int t = 0; t < kTileCount; ++t) {
        s.layer1[t] = in.i32(at + 96 + size_t(t) * 4);
        s.layer2[t] = in.i32(at + 1296 + size_t(t) * 4);
    }
    s.background = in.i32(at + 2496);
    s.titleX = in.i32(at + 2500);
    s.titleY = in.i32(at + 2504);
    const std::string name = "screen " + std::to_string(number);
    if (!terminated(s.title, sizeof s.title)) return why = name + " has a title without its end", false;
    // -1 is allowed and means no background; other numbers must name a record of this section.
    if (s.background < -1 || s.background >= backgrounds)
        return why = name + " names background " + std::to_string(s.background), false;
    return true;
}

}  // namespace

bool parseMenuInfo(const uint8_t* data, size_t size, tMenuInfo& out, std::string& why) {
    ByteReader in(data, size);
    const int32_t backgrounds = in.i32(0), screens = in.i32(4);
    // One test covers both counts, because the reader remembers a read past the end.
    if (!in.ok()) return why = "the section is shorter than its counts", false;
    if (backgrounds < 0 || backgrounds > kMaxBackgrounds)
        return why = "background count " + std::to_string(backgrounds) + " is out of range", false;
    // The lower limit ensures a record for each of the menu's screen numbers, 0 to 31.
    if (screens < kMenuScreenRecords || screens > 256)
        return why = "screen count " + std::to_string(screens) + " is out of range (at least 32)", false;
    // The counts are limited by now, so the product stays small. Two backgrounds and 32 screens
    // need 8 + 2 * 300 + 32 * 2508 = 80864 bytes.
    const size_t need = 8 + size_t(backgrounds) * kBackgroundRecordSize + size_t(screens) * kScreenRecordSize;
    if (size < need) return why = "the section holds fewer bytes than its records", false;
    tMenuInfo info;
    info.backgrounds.resize(size_t(backgrounds));
    info.screens.resize(size_t(screens));
    for (int b = 0; b < backgrounds; ++b)
        if (!readBackground(in, 8 + size_t(b) * kBackgroundRecordSize, b, info.backgrounds[size_t(b)], why)) return false;
    const size_t first = 8 + size_t(backgrounds) * kBackgroundRecordSize;
    for (int s = 0; s < screens; ++s)
        if (!readScreen(in, first + size_t(s) * kScreenRecordSize, s, backgrounds, info.screens[size_t(s)], why))
            return false;
    // Moved only once every record has passed, so a refused section leaves out as it was.
    out = std::move(info);
    return true;
}

std::vector<uint8_t> buildMenuInfo(const tMenuInfo& info) {
    ByteBuffer out;
    out.i32(int32_t(info.backgrounds.size()));
    out.i32(int32_t(info.screens.size()));
    for (const tMenuBackground& b : info.backgrounds) {
        // All entries are written, used or not, since the records have a fixed size.
        for (const tMenuVideo& v : b.videos) {
            out.bytes(v.fileName, sizeof v.fileName);
            out.zeros(8);  // the block and slot of a playing video
            out.i32(v.x);
            out.i32(v.y);
        }
        out.i32(b.videoCount);
        out.i32(b.firstCell);
        out.i32(b.layer2Level);
    }
    for (const tMenuScreen& s : info.screens) {
        out.bytes(s.title, sizeof s.title);
        for (int32_t v : s.layer1) out.i32(v);
        for (int32_t v : s.layer2) out.i32(v);
        out.i32(s.background);
        out.i32(s.titleX);
        out.i32(s.titleY);
    }
    return out.data();
}

// Returns 1 with out filled. On 0 out is unchanged, and the reason is logged unless the section
// could not be opened.
int loadMenuInfo(const std::string& dataFile, const char* tag, tMenuInfo& out) {
    std::FILE* file = openDataSection(dataFile, tag);
    if (!file) return 0;
    const int64_t left = bytesToEnd(file);
    int32_t counts[2] = {};
    bool read = readInt32(file, counts[0]) && readInt32(file, counts[1]);
    std::vector<uint8_t> bytes;
    std::string why = "the section is shorter than its counts";
    if (read && counts[0] >= 0 && counts[0] <= kMaxBackgrounds && counts[1] >= 0 && counts[1] <= 256) {
        const int64_t need = 8 + int64_t(counts[0]) * kBackgroundRecordSize + int64_t(counts[1]) * kScreenRecordSize;
        // Compared with what is left in the file before allocating, so damaged counts cannot ask
        // for more memory than the file could fill.
        if (need <= left) {
            bytes.resize(size_t(need));
            // The counts were already read from the file, so they are put back in front to give
            // parseMenuInfo the whole section.
            std::memcpy(bytes.data(), counts, 8);
            read = readBytes(file, bytes.data() + 8, bytes.size() - 8);
        }
    }
    std::fclose(file);
    // Still empty means the counts were out of range or the file too short. Passing just the 8
    // bytes of counts lets parseMenuInfo find the fault and word the reason.
    if (read && bytes.empty()) bytes.assign(reinterpret_cast<uint8_t*>(counts), reinterpret_cast<uint8_t*>(counts) + 8);
    if (read && parseMenuInfo(bytes.data(), bytes.size(), out, why)) return 1;
    logLine("Error: section %s of %s refused: %s\n", tag, dataFile.c_str(), why.c_str());
    return 0;
}
