// cGraphicsLib: sprite banks (pages, cells, run-length sprites) and the
// picture list, read from data-file sections and checked before use.
#include <algorithm>
#include <cstring>

#include "base/byte_codec.h"
#include "base/data_file.h"
#include "base/log_file.h"
#include "engine/graphics_lib.h"
#include "engine/rle_stream.h"

namespace {

// Larger than any page, sprite or picture the game has; bounds allocations.
constexpr int kMaxSide = 4096;
// Bounds the page and cell counts in a bank header. The sprite count needs no such cap, because
// its records must fit in the bytes left to read.
constexpr int32_t kMaxRecords = 1 << 20;

// A false result means a short read or an unusable grid. Loading and reloadPages both go through
// these checks, so the int products of sides and counts that they form afterwards cannot overflow.
bool readPageHeader(std::FILE* file, tPageHeader& h) {
    uint8_t raw[kPageHeaderSize];
    if (!readBytes(file, raw, sizeof raw)) return false;
    h = {loadLe<int32_t>(raw), loadLe<int32_t>(raw + 4), loadLe<int32_t>(raw + 8), loadLe<int32_t>(raw + 12),
         loadLe<int32_t>(raw + 16)};
    // The products are taken in 64 bits because the factors come straight from the file. 65536
    // cells of width 65536 would wrap to 0 in 32 bits and pass the limit.
    return h.cellWidth > 0 && h.cellHeight > 0 && h.columns > 0 && h.rows > 0 &&
           int64_t(h.cellWidth) * h.columns <= kMaxSide && int64_t(h.cellHeight) * h.rows <= kMaxSide;
}

// Reads a page's RGB 565 pixels row by row into the surface, converted to the display format.
bool readPagePixels(std::FILE* file, cSurface& page, const tPixelFormat& format) {
    // File rows are packed, two bytes a pixel with no padding, so one buffer of width * 2 bytes
    // serves each row in turn.
    std::vector<uint8_t> row(size_t(page.width()) * 2);
    for (int y = 0; y < page.height(); ++y) {
        if (!readBytes(file, row.data(), row.size())) return false;
        uint16_t* out = page.row(y);
        for (int x = 0; x < page.width(); ++x) out[x] = format.fromRgb565(loadLe<uint16_t>(&row[size_t(x) * 2]));
    }
    // On a short read the rows already converted stay in the surface. A loading caller drops the
    // page, while reloadPages keeps it.
    return true;
}

// Moves relative to the current position. The largest skip is one page of pixels, 4096 * 4096 * 2
// bytes or 32 MiB, which fits a 32-bit long. Seeking past the end may still succeed, so a short
// section shows up at the next read instead.
bool skipBytes(std::FILE* file, int64_t bytes) { return std::fseek(file, long(bytes), SEEK_CUR) == 0; }

}  // namespace

// Everything one bank section holds, read and checked before any of it is used.
struct BankContents {
    // blobSize counts bytes, while blob below holds 16-bit words. wantsBackground has an effect
    // only when it is exactly 1.
    int32_t wantsBackground = 0, pageCount = 0, cellCount = 0, spriteCount = 0, blobSize = 0;
    // Owns the surfaces until readBank moves them into the library. If the bank is refused they
    // are freed with this struct.
    std::vector<std::unique_ptr<cSurface>> pages;
    // Each cell points at a surface owned by pages. Moving the unique_ptr later does not move the
    // surface, so these pointers stay good.
    std::vector<tSpriteCell> cells;
    // Raw little-endian records: stream offset at byte 0, palette offset at 4, width at 8, height
    // at 12, and at 16 a word whose kPaletteCountMask bits give the number of palettes.
    std::vector<uint8_t> records;
    // Stored as words so that palettes can be used in place as uint16_t arrays. The sprite streams
    // in the same memory are read as bytes.
    std::vector<uint16_t> blob;
};

// Fills the counts and accepts them only if they can be allocated for. Nothing is reserved on the
// word of the file alone.
static bool readBankHeader(std::FILE* file, BankContents& bank) {
    uint8_t raw[kBankHeaderSize];
    if (!readBytes(file, raw, sizeof raw)) return false;
    bank.wantsBackground = loadLe<int32_t>(raw);
    bank.pageCount = loadLe<int32_t>(raw + 4);
    bank.cellCount = loadLe<int32_t>(raw + 8);
    bank.spriteCount = loadLe<int32_t>(raw + 12);
    bank.blobSize = loadLe<int32_t>(raw + 16);
    // Measured after the header has been read. Records and blob are each held against this figure,
    // not their sum, so a section with room for just one of them passes here and fails at the
    // reads in readBank.
    const int64_t left = bytesToEnd(file);
    return bank.pageCount >= 0 && bank.pageCount <= kMaxRecords && bank.cellCount >= 0 &&
           bank.cellCount <= kMaxRecords && bank.spriteCount >= 0 &&
           int64_t(bank.spriteCount) * kRleSpriteRecordSize <= left && bank.blobSize >= 0 && bank.blobSize <= left;
}

// Builds the pages and cuts each into cells, left to right and then top to bottom. Cell numbers
// follow from this order and from the order of the pages.
static bool readBankPages(std::FILE* file, BankContents& bank, const tPixelFormat& format, bool windowed) {
    // pageCount is ignored here, so the sprite records follow the header directly.
    if (bank.cellCount == 0) return true;  // such a bank has no pages to read
    for (int p = 0; p < bank.pageCount; ++p) {
        tPageHeader h;
        if (!readPageHeader(file, h)) return false;
        // Tested before the surface is created, so a page that would overshoot the promised cell
        // count costs no memory.
        if (int64_t(bank.cells.size()) + int64_t(h.columns) * h.rows > bank.cellCount) return false;
        auto page = std::make_unique<cSurface>();
        // In a window all pages go to system memory, whatever their header asks for.
        const bool video = !h.systemMemory && !windowed;
        if (!page->create(h.columns * h.cellWidth, h.rows * h.cellHeight, video)) return false;
        if (!readPagePixels(file, *page, format)) return false;
        for (int r = 0; r < h.rows; ++r) {
            for (int c = 0; c < h.columns; ++c) {
                // Right and bottom are exclusive. With cells of 32 by 48, column 2 of row 1 is
                // {64, 48, 96, 96}.
                const tRect rect{c * h.cellWidth, r * h.cellHeight, (c + 1) * h.cellWidth, (r + 1) * h.cellHeight};
                // The raw pointer has to be taken before the page is moved into bank.pages below,
                // as page is null after that.
                bank.cells.push_back({page.get(), rect, video});
            }
        }
        bank.pages.push_back(std::move(page));
    }
    // Too many cells were refused inside the loop, so this catches too few.
    return int32_t(bank.cells.size()) == bank.cellCount;
}

// Checks each record's sizes and offsets against the blob.
static const char* checkSpriteRecords(const BankContents& bank) {
    const size_t blobSize = size_t(bank.blobSize);
    for (int i = 0; i < bank.spriteCount; ++i) {
        const uint8_t* r = &bank.records[size_t(i) * kRleSpriteRecordSize];
        const int32_t data = loadLe<int32_t>(r), palette = loadLe<int32_t>(r + 4);
        const int32_t w = loadLe<int32_t>(r + 8), h = loadLe<int32_t>(r + 12);
        // Widened to 64 bits so that the end of the palettes, computed below, cannot wrap.
        const int64_t palettes = loadLe<uint32_t>(r + 16) & kPaletteCountMask;
        if (w < 0 || h < 0 || w > kMaxSide || h > kMaxSide) return "a sprite size is out of range";
        // The offset must be strictly inside the blob, so a sprite of no size still needs at least
        // one byte to point at.
        if (data < 0 || size_t(data) >= blobSize) return "a stream offset lies outside the blob";
        // Palettes are reached as word index palette / 2, hence the even offset. Their end may
        // equal the blob size exactly.
        if (palette < 0 || palette % 2 != 0 || palette + palettes * kPaletteBytes > int64_t(blobSize)) {
            return "a palette lies outside the blob";
        }
    }
    return nullptr;
}

// Palettes are stored as RGB 565; each is converted once even when shared.
// A palette may overlap a stream, so streams are checked only after this.
static void convertPalettes(BankContents& bank, const tPixelFormat& format) {
    // A byte a word, not std::vector<bool>: banks are converted at every
    // start, and a bit vector's steps cost a call each in checking builds.
    std::vector<uint8_t> converted(bank.blob.size(), 0);
    for (int i = 0; i < bank.spriteCount; ++i) {
        const uint8_t* r = &bank.records[size_t(i) * kRleSpriteRecordSize];
        // Byte offset to word index. The range below stays inside the blob only because
        // checkSpriteRecords has passed.
        const size_t first = size_t(loadLe<int32_t>(r + 4) / 2);
        const size_t colours = size_t(loadLe<uint32_t>(r + 16) & kPaletteCountMask) * kPaletteColours;
        for (size_t k = first; k < first + colours; ++k) {
            // Tracking single words covers palettes that overlap in part as well as those shared
            // whole. Converting a word twice would treat a display colour as RGB 565 and spoil it.
            if (converted[k]) continue;
            converted[k] = 1;
            // The word is read from its own bytes as little-endian and written back in native
            // order, in place.
            bank.blob[k] = format.fromRgb565(loadLe<uint16_t>(reinterpret_cast<uint8_t*>(&bank.blob[k])));
        }
    }
}

// Checks each record's stream against its rectangle, on the bytes that will be drawn.
static const char* checkSpriteStreams(const BankContents& bank) {
    const auto* blob = reinterpret_cast<const uint8_t*>(bank.blob.data());
    for (int i = 0; i < bank.spriteCount; ++i) {
        const uint8_t* r = &bank.records[size_t(i) * kRleSpriteRecordSize];
        const int32_t data = loadLe<int32_t>(r), w = loadLe<int32_t>(r + 8), h = loadLe<int32_t>(r + 12);
        // The limit is the true byte count, so a padding byte at the end of an odd blob is not
        // part of a stream.
        if (!rleStreamFits(blob, size_t(bank.blobSize), size_t(data), w, h)) return "a run leaves its sprite's rectangle";
    }
    return nullptr;
}

// Logs and keeps the reason, then returns false so that callers can return the result directly; in
// those returning int it becomes 0.
bool cGraphicsLib::refuse(const char* tag, const char* why) {
    logLine("Sprite bank %s refused: %s\n", tag, why);
    lastRefusal_ = why;
    return false;
}

// Reads header, pages, records and blob in file order into a local BankContents, and moves them
// into the library once all checks pass. The caller opens and closes the file. bankIndex must be
// the first free slot, since the new items are appended to the shared lists.
int cGraphicsLib::readBank(std::FILE* file, const char* tag, int bankIndex) {
    BankContents bank;
    if (!readBankHeader(file, bank)) return refuse(tag, "its header counts do not fit the section");
    if (!readBankPages(file, bank, format_, windowMode_ == MODE_WINDOWED)) {
        return refuse(tag, "its pages are short or hold another number of cells than the bank names");
    }
    bank.records.resize(size_t(bank.spriteCount) * kRleSpriteRecordSize);
    // Rounded up for an odd size: 7 bytes take 4 words, and the spare byte stays zero.
    bank.blob.resize((size_t(bank.blobSize) + 1) / 2);
    if (!readBytes(file, bank.records.data(), bank.records.size()) ||
        !readBytes(file, bank.blob.data(), size_t(bank.blobSize))) {
        return refuse(tag, "its sprite records or data are short");
    }
    // The order of these three steps matters. The conversion relies on checked offsets, and it may
    // change bytes that a stream shares with a palette, so the streams are checked last.
    if (const char* why = checkSpriteRecords(bank)) return refuse(tag, why);
    convertPalettes(bank, format_);
    if (const char* why = checkSpriteStreams(bank)) return refuse(tag, why);

    // Accepted: nothing above changed the library.
    if (bank.wantsBackground == 1 && windowMode_ != MODE_WINDOWED && !background_.exists() && width_ > 0) {
        createBackgroundPage();
    }
    Bank& b = banks_[bankIndex];
    b.tag = tag;
    // Sprite pointers are taken from the bank's own blob after this move. From here on it must not
    // be resized while its sprites are in sprites_.
    b.blob = std::move(bank.blob);
    auto* bytes = reinterpret_cast<uint8_t*>(b.blob.data());
    for (int i = 0; i < bank.spriteCount; ++i) {
        const uint8_t* r = &bank.records[size_t(i) * kRleSpriteRecordSize];
        tRleSprite s;
        s.data = bytes + loadLe<int32_t>(r);
        s.palette = b.blob.data() + loadLe<int32_t>(r + 4) / 2;
        s.width = loadLe<int32_t>(r + 8);
        s.height = loadLe<int32_t>(r + 12);
        s.paletteCount = int32_t(loadLe<uint32_t>(r + 16) & kPaletteCountMask);
        sprites_.push_back(s);
    }
    for (auto& page : bank.pages) {
        // The key is set on joining the library, and reloadPages sets it again whenever it refills
        // a page.
        page->setColourKey(colourKey_);
        pages_.push_back(std::move(page));
    }
    cells_.insert(cells_.end(), bank.cells.begin(), bank.cells.end());
    // The ends are running totals over all banks. If bank 0 has 3 pages and bank 1 has 2, the ends
    // are 3 and 5, and bank 1 owns pages 3 and 4.
    b.pageEnd = pageCount();
    b.cellEnd = cellCount();
    b.spriteEnd = spriteCount();
    bankCount_ = bankIndex + 1;
    return 1;
}

// Replaces all banks. The old ones are released before the new section is opened, so after a
// failure no bank is loaded.
int cGraphicsLib::loadSpriteBank(const std::string& file, const char* tag) {
    releaseSpriteBanks(0, 0);
    std::FILE* f = openDataSection(file, tag);
    if (!f) return refuse(tag, "the section is missing");
    const int ok = readBank(f, tag, 0);
    std::fclose(f);
    // Kept only on success. addSpriteBank reads from this file and declines while the path is
    // empty.
    if (ok) bankFilePath_ = file;
    return ok;
}

// Appends a bank from the file given to loadSpriteBank. With no free slot or no first bank it
// returns 0 and leaves lastRefusal_ empty, which sets these cases apart from a refused section.
int cGraphicsLib::addSpriteBank(const char* tag) {
    lastRefusal_.clear();
    if (bankCount_ >= kMaxBanks || bankFilePath_.empty()) return 0;
    std::FILE* f = openDataSection(bankFilePath_, tag);
    if (!f) return refuse(tag, "the section is missing");
    const int ok = readBank(f, tag, bankCount_);
    std::fclose(f);
    return ok;
}

// Banks come off like a stack: firstBank goes together with all banks after it, because their
// items lie behind its own in the shared lists. An index outside the loaded banks does nothing,
// not even to the background page.
void cGraphicsLib::releaseSpriteBanks(int firstBank, int keepBackgroundPage) {
    if (firstBank < 0 || firstBank >= bankCount_) return;
    if (!keepBackgroundPage && windowMode_ != MODE_WINDOWED) releaseBackgroundPage();
    // The previous bank's ends are the sizes to shrink to. With page ends 3 and 5, releasing from
    // bank 1 cuts pages_ to 3.
    const Bank* before = firstBank > 0 ? &banks_[firstBank - 1] : nullptr;
    pages_.resize(size_t(before ? before->pageEnd : 0));
    cells_.resize(size_t(before ? before->cellEnd : 0));
    sprites_.resize(size_t(before ? before->spriteEnd : 0));
    // This frees the blobs, so it comes after sprites_ has dropped the entries that point into
    // them.
    for (int b = firstBank; b < bankCount_; ++b) banks_[b] = Bank{};
    bankCount_ = firstBank;
    if (firstBank == 0) bankFilePath_.clear();
}

// Refills page pixels from the data file, either all pages or just the lost ones. Surfaces are
// renewed in place, so the cells' pointers stay valid. The result is true once a page has been
// restored or recreated, even if its pixels then came up short.
bool cGraphicsLib::reloadPages(bool onlyLost) {
    bool reloaded = false;
    for (int b = 0; b < bankCount_; ++b) {
        std::FILE* f = openDataSection(bankFilePath_, banks_[b].tag.c_str());
        if (!f) continue;  // its pages stay as they are
        const int first = b > 0 ? banks_[b - 1].pageEnd : 0;
        // The counts are known from the bank's ends, and the pages follow the header directly.
        bool ok = skipBytes(f, kBankHeaderSize);
        for (int p = first; ok && p < banks_[b].pageEnd; ++p) {
            cSurface& page = *pages_[size_t(p)];
            tPageHeader h;
            // The page must still have the size it was loaded with, or the cell rectangles would
            // no longer match. A mismatch ends this bank, and the next one is still tried.
            ok = readPageHeader(f, h) && h.columns * h.cellWidth == page.width() && h.rows * h.cellHeight == page.height();
            if (!ok) break;
            if (onlyLost && !page.lost()) {
                // A page that is still intact must be stepped over to reach the next header: 256
                // by 256 pixels are 131072 bytes.
                ok = skipBytes(f, int64_t(page.width()) * page.height() * 2);
                continue;
            }
            if (onlyLost) page.restore();
            else page.create(page.width(), page.height(), page.inVideoMemory());
            page.setColourKey(colourKey_);
            ok = readPagePixels(f, page, format_);
            reloaded = true;
        }
        std::fclose(f);
    }
    return reloaded;
}

// Releases the old pictures first, so a refusal leaves the list empty. All records are checked
// before pictureBlob_ is filled.
int cGraphicsLib::loadPictures(const std::string& file, const char* tag) {
    releasePictures();
    std::FILE* f = openDataSection(file, tag);
    if (!f) return refuse(tag, "the section is missing");
    uint8_t head[kPictureListHeaderSize];
    const bool headOk = readBytes(f, head, sizeof head);
    const int32_t count = loadLe<int32_t>(head), blobSize = loadLe<int32_t>(head + 4), bpp = loadLe<int32_t>(head + 8);
    const int64_t left = bytesToEnd(f);
    if (!headOk || count < 0 || int64_t(count) * kPictureRecordSize > left || blobSize < 0 || blobSize > left ||
        bpp != 16) {
        std::fclose(f);
        return refuse(tag, "its header does not fit the section");
    }
    std::vector<uint8_t> records(size_t(count) * kPictureRecordSize);
    std::vector<uint8_t> blob(static_cast<size_t>(blobSize));
    const bool read = readBytes(f, records.data(), records.size()) && readBytes(f, blob.data(), blob.size());
    std::fclose(f);
    if (!read) return refuse(tag, "its records or pixels are short");
    for (int i = 0; i < count; ++i) {
        const uint8_t* r = &records[size_t(i) * kPictureRecordSize];
        const int32_t offset = loadLe<int32_t>(r), w = loadLe<int32_t>(r + 4), h = loadLe<int32_t>(r + 8);
        // Offsets must be even because they become word indexes. The size is computed in 64 bits:
        // a 10 by 5 picture at offset 100 needs 100 bytes, so the blob must hold at least 200.
        if (offset < 0 || offset % 2 || w < 0 || h < 0 || w > kMaxSide || h > kMaxSide ||
            offset + int64_t(w) * h * 2 > blobSize) {
            return refuse(tag, "a picture lies outside the blob");
        }
    }
    // An odd last byte is dropped. No picture reaches it, since offsets and sizes are both even.
    // The vector gets its final size here, before pointers into it are handed out.
    pictureBlob_.resize(blob.size() / 2);
    for (size_t k = 0; k < pictureBlob_.size(); ++k) pictureBlob_[k] = format_.fromRgb565(loadLe<uint16_t>(&blob[k * 2]));
    for (int i = 0; i < count; ++i) {
        const uint8_t* r = &records[size_t(i) * kPictureRecordSize];
        pictures_.push_back({pictureBlob_.data() + loadLe<int32_t>(r) / 2, loadLe<int32_t>(r + 4), loadLe<int32_t>(r + 8)});
    }
    return 1;
}

// The pictures point into the blob, so they go first. Swapping with an empty vector gives the
// memory back, where clear() would keep the capacity.
void cGraphicsLib::releasePictures() {
    pictures_.clear();
    std::vector<uint16_t>().swap(pictureBlob_);
}
