// The interface cells section: decoded and checked once, then the panel's
// rows and the map's pixel rows per column worked out from it.
#include <algorithm>
#include <memory>

#include "base/byte_codec.h"
#include "base/const_table.h"
#include "base/data_section.h"
#include "battle/screen/screen_composition.h"

namespace {

// Byte offsets of the section's parts, each derived from the one before: a 4-byte row count, four
// 16-bit grids, three byte rows, the bottoms as 1024 16-bit words, the tops as 1024 32-bit words,
// then eight 32-bit tail words. With 21 x 32 cells a grid takes 1344 bytes, so the rows start at 4
// + 4 * 1344 = 5380.
constexpr size_t kCellsBytes = kCellGrid * 2;
constexpr size_t kOfsBox = 4 + kCellsBytes, kOfsEcon1 = kOfsBox + kCellsBytes, kOfsEcon2 = kOfsEcon1 + kCellsBytes;
constexpr size_t kOfsRows = kOfsEcon2 + kCellsBytes;  // 5380: three rows of 21
constexpr size_t kOfsBottom = kOfsRows + 3 * kScreenColumns, kOfsTop = kOfsBottom + 2048, kOfsTail = kOfsTop + 4096;
// Changing the grid size or a field's width stops the build here, before the offsets can drift
// from the stored layout.
static_assert(kOfsRows == 5380 && kOfsBottom == 5443 && kOfsTop == 7491 && kOfsTail == 11587);
static_assert(kOfsTail + 32 == kInterfaceCellsSize);
constexpr int kScreenHeight = 768, kScreenWidth = 1024;

// Three display modes per side, in the order interfaceCellsTag indexes: side 1 with mode 2 gives
// entry 1 * 3 + 2 = 5.
const char* const kTags[6] = {"[MAPA_CEL_HUM_640]", "[MAPA_CEL_HUM_800]", "[MAPA_CEL_HUM_1024]",
                              "[MAPA_CEL_ROB_640]", "[MAPA_CEL_ROB_800]", "[MAPA_CEL_ROB_1024]"};

void readGrid(ByteReader& in, size_t at, int16_t (&grid)[kCellGrid]) {
    for (int i = 0; i < kCellGrid; ++i) grid[i] = in.i16(at + 2 * size_t(i));
}
void writeGrid(ByteWriter& w, size_t at, const int16_t (&grid)[kCellGrid]) {
    for (int i = 0; i < kCellGrid; ++i) w.i16(at + 2 * size_t(i), grid[i]);
}

// The sum is taken in 64 bits, so a huge first column plus a count cannot wrap round to a small
// value and pass. A count of 0 is accepted even at first = kScreenColumns.
bool columnsFit(int32_t first, int32_t count) { return first >= 0 && count >= 0 && int64_t(first) + count <= kScreenColumns; }
// Pixel ranges are stored as 32-bit words but held in 16 bits: a word that does
// not fit is refused rather than cut, so what is accepted saves back unchanged.
bool pixelsFit(int32_t first, int32_t count) { return first >= 0 && count >= 0 && int64_t(first) + count <= kScreenWidth; }

// -1 marks an empty cell, the value leading() looks for; anything lower is refused.
bool cellsValid(const int16_t (&grid)[kCellGrid]) {
    return std::all_of(std::begin(grid), std::end(grid), [](int16_t v) { return v >= -1; });
}

// The number of -1 entries at the top of a column, or of entries before the first -1.
uint8_t leading(const int16_t (&grid)[kCellGrid], int column, bool empty) {
    // Grids are stored column by column, so one column's rows are adjacent. With empty set, a
    // column starting -1, -1, 7 gives 2; with it clear, 7, 8, -1 gives 2. A column without a
    // change gives kScreenRows.
    int r = 0;
    while (r < kScreenRows && (grid[column * kScreenRows + r] == -1) == empty) ++r;
    return uint8_t(r);
}

// The odd-numbered 16-bit entry of pair k: k = 127 reads entry 255.
int32_t constantHighHalf(int k) { return constant16(2 * k + 1); }

}  // namespace

const char* interfaceCellsTag(int side, int displayMode) {
    if (side < 0 || side > 1 || displayMode < 0 || displayMode > 2) return nullptr;
    return kTags[side * 3 + displayMode];
}

bool decodeInterfaceCells(const uint8_t* section, size_t size, tInterfaceCells& out) {
    if (size != kInterfaceCellsSize) return false;
    ByteReader in(section, size);
    // Everything is decoded into a local first, so a refused section leaves `out` as it was.
    tInterfaceCells c;
    c.panelRows = in.i32(0);
    readGrid(in, 4, c.panelCells);
    readGrid(in, kOfsBox, c.boxCells);
    readGrid(in, kOfsEcon1, c.econCells1);
    readGrid(in, kOfsEcon2, c.econCells2);
    in.bytes(kOfsRows, c.rowFirstBoxOpen, kScreenColumns);
    in.bytes(kOfsRows + kScreenColumns, c.rowFirstShown, kScreenColumns);
    in.bytes(kOfsRows + 2 * kScreenColumns, c.rowLast, kScreenColumns);
    for (int x = 0; x < 1024; ++x) c.mapBottom[x] = in.u16(kOfsBottom + 2 * size_t(x));
    for (int x = 0; x < 1024; ++x) c.mapTop[x] = in.i32(kOfsTop + 4 * size_t(x));
    c.boxFirstColumn = in.i32(kOfsTail), c.boxColumns = in.i32(kOfsTail + 4);
    // Held in 32 bits for the range check below: 65546 cut to 16 bits would become 10 and look
    // valid.
    const int32_t boxX = in.i32(kOfsTail + 8), boxCount = in.i32(kOfsTail + 12);
    c.econFirstColumn = in.i32(kOfsTail + 16), c.econColumns = in.i32(kOfsTail + 20);
    const int32_t econX = in.i32(kOfsTail + 24), econCount = in.i32(kOfsTail + 28);
    c.boxTopFirstX = int16_t(boxX), c.boxTopCount = int16_t(boxCount);
    c.econTopFirstX = int16_t(econX), c.econTopCount = int16_t(econCount);
    // Rows index the 32-row grids, columns the 21 columns, pixel ranges the screen.
    const auto rowOk = [](const uint8_t(&rows)[kScreenColumns]) {
        return std::all_of(std::begin(rows), std::end(rows), [](uint8_t r) { return r < kScreenRows; });
    };
    // The reader's state is asked once, after all the reads. panelRows is a count and may equal
    // kScreenRows, while row numbers stop one below it; likewise mapBottom may be 768 but mapTop
    // ends at 767 and may be -1.
    const bool ok = in.ok() && c.panelRows >= 0 && c.panelRows <= kScreenRows && rowOk(c.rowFirstBoxOpen) &&
                    rowOk(c.rowFirstShown) && rowOk(c.rowLast) && columnsFit(c.boxFirstColumn, c.boxColumns) &&
                    columnsFit(c.econFirstColumn, c.econColumns) && pixelsFit(boxX, boxCount) &&
                    pixelsFit(econX, econCount) && cellsValid(c.panelCells) && cellsValid(c.boxCells) &&
                    cellsValid(c.econCells1) && cellsValid(c.econCells2) &&
                    std::all_of(std::begin(c.mapBottom), std::end(c.mapBottom), [](uint16_t v) { return v <= kScreenHeight; }) &&
                    std::all_of(std::begin(c.mapTop), std::end(c.mapTop), [](int32_t v) { return v >= -1 && v < kScreenHeight; });
    if (!ok) return false;
    out = c;
    return true;
}

// Mirrors decodeInterfaceCells offset for offset, so a layout change must be made in both. No
// ranges are checked here; bad values are refused only when decoded again.
std::vector<uint8_t> encodeInterfaceCells(const tInterfaceCells& c) {
    std::vector<uint8_t> out(kInterfaceCellsSize, 0);
    ByteWriter w(out.data(), out.size());
    w.i32(0, c.panelRows);
    writeGrid(w, 4, c.panelCells);
    writeGrid(w, kOfsBox, c.boxCells);
    writeGrid(w, kOfsEcon1, c.econCells1);
    writeGrid(w, kOfsEcon2, c.econCells2);
    w.bytes(kOfsRows, c.rowFirstBoxOpen, kScreenColumns);
    w.bytes(kOfsRows + kScreenColumns, c.rowFirstShown, kScreenColumns);
    w.bytes(kOfsRows + 2 * kScreenColumns, c.rowLast, kScreenColumns);
    for (int x = 0; x < 1024; ++x) w.u16(kOfsBottom + 2 * size_t(x), c.mapBottom[x]);
    for (int x = 0; x < 1024; ++x) w.i32(kOfsTop + 4 * size_t(x), c.mapTop[x]);
    w.i32(kOfsTail, c.boxFirstColumn), w.i32(kOfsTail + 4, c.boxColumns);
    w.i32(kOfsTail + 8, c.boxTopFirstX), w.i32(kOfsTail + 12, c.boxTopCount);
    w.i32(kOfsTail + 16, c.econFirstColumn), w.i32(kOfsTail + 20, c.econColumns);
    w.i32(kOfsTail + 24, c.econTopFirstX), w.i32(kOfsTail + 28, c.econTopCount);
    return out;
}

// Takes the values as decoded, not `panel` itself: the tops are shifted below, and adopting them
// again would shift them twice. The pixel ranges index mapTop unchecked, relying on the decoder's
// limits.
void cVideoControl::adoptInterfaceCells(const tInterfaceCells& c) {
    panel = c;
    for (int col = 0; col < kScreenColumns; ++col) {
        rowLastShown[col] = c.rowLast[col];
        rowFirstShown[col] = c.rowFirstShown[col];
        cells.setRowRange(col, c.rowFirstShown[col], c.rowLast[col]);
        // `cols` must already be set for the display mode; while it is 0, every column gets 0
        // here.
        panelTopRow[col] = col < cols ? leading(c.panelCells, col, true) : 0;
        // Half-open ranges: first column 5 with 3 columns covers 5, 6 and 7, and a count of 0
        // covers none.
        const bool box = col >= c.boxFirstColumn && col < c.boxFirstColumn + c.boxColumns;
        const bool econ = col >= c.econFirstColumn && col < c.econFirstColumn + c.econColumns;
        boxRows[col] = box ? leading(c.boxCells, col, false) : 0;
        econRows1[col] = econ ? leading(c.econCells1, col, false) : 0;
        econRows2[col] = econ ? leading(c.econCells2, col, false) : 0;
    }
    // Only `panel` is shifted, `c` stays as read. A pixel column in both ranges receives both
    // shifts.
    for (int x = c.boxTopFirstX; x < c.boxTopFirstX + c.boxTopCount; ++x) panel.mapTop[x] -= constantHighHalf(127);
    for (int x = c.econTopFirstX; x < c.econTopFirstX + c.econTopCount; ++x)
        panel.mapTop[x] += constantHighHalf(117) - constantHighHalf(118);
    // Saved after the shifts, so the saved tops are the adjusted ones.
    std::copy(std::begin(panel.mapTop), std::end(panel.mapTop), mapTopSaved);
    std::copy(std::begin(panel.mapBottom), std::end(panel.mapBottom), mapBottomSaved);
    markWholeView();
}

// Each refusal returns before adoptInterfaceCells, so the panel tables in use stay untouched on
// failure. A longer section is accepted, and only its first kInterfaceCellsSize bytes are read.
int cVideoControl::readInterfaceCells(const std::string& path, const char* tag) {
    cDataSection section(path, tag);
    if (!section.isOpen()) return section.refuseUnopened();
    if (section.remaining() < int64_t(kInterfaceCellsSize)) return section.refuse("it is shorter than %zu bytes", kInterfaceCellsSize);
    std::vector<uint8_t> bytes(kInterfaceCellsSize);
    if (!section.readBytes(bytes.data(), bytes.size())) return section.refuse("it is cut short");
    auto decoded = std::make_unique<tInterfaceCells>();
    if (!decodeInterfaceCells(bytes.data(), bytes.size(), *decoded))
        return section.refuse("a row, column or pixel range lies outside the screen");
    adoptInterfaceCells(*decoded);
    return 1;
}
