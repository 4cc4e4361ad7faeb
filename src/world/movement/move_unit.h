// The movement fields of a unit's record as the movement grid reads and
// writes them: the move-table entry, progress, moveState and line state.
#pragma once
#include <cstdint>

#include "objects/object.h"
#include "objects/order.h"

// The move-table entry (4 bytes at OFS_MOVE_ENTRY) holds table indices, not
// addresses: bit 16 set when a table is chosen, bits 8..11 the speed level,
// bits 0..7 the slot [speed class][entry heading][exit heading].
constexpr uint32_t kMoveEntrySet = 1u << 16;

namespace moveunit {

inline uint8_t state(const tObject& o) { return o.get<uint8_t>(OFS_MOVE_PHASE); }
inline void setState(tObject& o, uint8_t s) { o.set<uint8_t>(OFS_MOVE_PHASE, s); }
inline uint16_t progress(const tObject& o) { return o.get<uint16_t>(OFS_MOVE_PROGRESS); }
inline void setProgress(tObject& o, uint16_t p) { o.set<uint16_t>(OFS_MOVE_PROGRESS, p); }
inline uint32_t entry(const tObject& o) { return o.get<uint32_t>(OFS_MOVE_ENTRY); }
inline int slot(const tObject& o) { return int(entry(o) & 0xFF); }
inline int level(const tObject& o) { return int((entry(o) >> 8) & 15); }

inline int facing(const tObject& o) { return o.parts[0].pose & POSE_HEADING; }
inline int wantedFacing(const tObject& o) { return (o.parts[0].pose & POSE_WANTED) >> 4; }
inline void setWantedFacing(tObject& o, int f) {
    o.parts[0].pose = uint16_t((o.parts[0].pose & ~POSE_WANTED) | ((f & 15) << 4));
}
inline void setFacing(tObject& o, int f) {
    o.parts[0].pose = uint16_t((o.parts[0].pose & ~(POSE_HEADING | POSE_WANTED)) | (f & 15) | ((f & 15) << 4));
}
inline bool ignoresDanger(const tObject& o) { return (o.statusFlags & STATUSF_MOVE_MARK) != 0; }

// Line state of the straight-line walk.
struct tLineState {
    int16_t error;
    int16_t diagInc;
    int16_t axisInc;
    uint8_t axisDir;
    uint8_t diagDir;
};
inline tLineState line(const tObject& o) {
    return {o.get<int16_t>(OFS_LINE_ERROR), o.get<int16_t>(OFS_LINE_INC_A), o.get<int16_t>(OFS_LINE_INC_B),
            o.get<uint8_t>(OFS_LINE_DIR_A), o.get<uint8_t>(OFS_LINE_DIR_B)};
}
inline void setLine(tObject& o, const tLineState& l) {
    o.set<int16_t>(OFS_LINE_ERROR, l.error);
    o.set<int16_t>(OFS_LINE_INC_A, l.diagInc);
    o.set<int16_t>(OFS_LINE_INC_B, l.axisInc);
    o.set<uint8_t>(OFS_LINE_DIR_A, l.axisDir);
    o.set<uint8_t>(OFS_LINE_DIR_B, l.diagDir);
}

}  // namespace moveunit
