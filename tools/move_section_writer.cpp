// The "[MOVE]" writer and the generator of the demo movement tables.
#include "move_section_writer.h"

#include "base/byte_codec.h"
#include "data_file_writer.h"

namespace {

constexpr int kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

// The i-th of n parts of `total`, so that the parts sum exactly to it.
int share(int total, int i, int n) { return total * (i + 1) / n - total * i / n; }

// Heading distance from a to b, -4..3 (a U-turn counts as -4).
int turnBetween(int a, int b) { return ((b - a + 12) & 7) - 4; }

// One table: the first half runs from the entry edge to the centre along the
// entry heading, the second from the centre to the exit edge; the facing
// turns one step per sub-step from the centre on.
std::vector<uint16_t> makeTable(int entry, int exit, int half) {
    std::vector<uint16_t> steps;
    const int halfX[2] = {kDx[entry] * kCellPixelsX / 2, kDx[exit] * kCellPixelsX / 2};
    const int halfY[2] = {kDy[entry] * kCellPixelsY / 2, kDy[exit] * kCellPixelsY / 2};
    int turnLeft = 2 * turnBetween(entry, exit);
    for (int part = 0; part < 2; ++part)
        for (int i = 0; i < half; ++i) {
            int turn = 0;
            if (part == 1 && turnLeft != 0) {
                turn = turnLeft > 0 ? 1 : -1;
                turnLeft -= turn;
            }
            steps.push_back(encodeSubStep(share(halfX[part], i, half), share(halfY[part], i, half), turn));
        }
    return steps;
}

}  // namespace

std::vector<uint8_t> buildMoveSection(const tMoveTables& tables) {
    ByteBuffer out;
    out.i32(int32_t(tables.blob.size()));
    for (uint32_t offset : tables.offsets) out.u32(offset);
    out.bytes(tables.kinds, sizeof tables.kinds);
    for (const auto& row : tables.speeds)
        for (const tSpeedRecord& r : row) {
            out.u16(r.increment);
            out.u16(r.length);
        }
    out.bytes(tables.blob);
    return std::move(out.data());
}

tMoveTables generateMoveTables(const tMoveKitSpec& spec) {
    tMoveTables t;
    // Offset 0 means "no table", so the blob starts with one unused word.
    t.blob.assign(2, 0);
    for (int c = 0; c < kSpeedClasses; ++c) {
        const int half = spec.halfSteps[c];
        for (int turn = 0; turn < 2; ++turn)
            for (int z = 0; z < kSpeedLevels; ++z)
                t.speeds[2 * c + turn][z] = {uint16_t(spec.baseIncrement[c] + z * spec.perLevel[c]),
                                             uint16_t((2 * half) << 8)};
        for (int entry = 0; entry < kHeadings; ++entry)
            for (int exit = 0; exit < kHeadings; ++exit) {
                const int slot = moveSlot(c, entry, exit);
                const int turn = turnBetween(entry, exit);
                t.kinds[slot] = uint8_t(2 * c + (turn != 0));
                if (turn < -spec.widestTurn || turn > spec.widestTurn) continue;
                t.offsets[slot] = uint32_t(t.blob.size());
                ByteBuffer words;
                for (uint16_t word : makeTable(entry, exit, half)) words.u16(word);
                t.blob.insert(t.blob.end(), words.data().begin(), words.data().end());
            }
    }
    return t;
}

void addDemoMove(DataFileWriter& data) { data.addSection("[MOVE]", buildMoveSection(generateMoveTables())); }
