// The battle clock's saved-game block.
#include "battle/commands/battle_clock.h"

#include <cstring>
#include <memory>
#include <vector>

#include "save/save_fields.h"

// Hours, minutes, seconds, steps per clock second, the step count and the
// changed flag.
bool cBattleClock::saveBlock(cSaveBody& out) const {
    // These six four-byte values, in this order, are the whole record; checkBlock and loadBlock
    // read them back in the same order, so a field added here has to be added to both, and to
    // their size of 24.
    for (int32_t v : {hours_, minutes_, seconds_, stepsPerSecond_, stepCount_, changed_}) out.bytes.i32(v);
    return true;
}

bool cBattleClock::checkBlock(tSaveCursor& in) const {
    if (!in.fits(24)) return in.refuse("the clock record is cut short");
    const int32_t h = in.i32(), m = in.i32(), s = in.i32(), per = in.i32(), step = in.i32(), changed = in.i32();
    if (h < 0 || h > kMaxClockHours) return in.refuse("the clock's hours lie outside 0 .. 10000");
    if (m < 0 || m >= 60) return in.refuse("the clock's minutes lie outside 0 .. 59");
    if (s < 0 || s >= 60) return in.refuse("the clock's seconds lie outside 0 .. 59");
    if (per <= 0) return in.refuse("the clock's steps per second are not above 0");
    // The step counts from 0 up to one below the steps per second: with 20 per second, 19 is
    // accepted and 20 refused.
    if (step < 0 || step >= per) return in.refuse("the clock's step count lies outside its second");
    if (changed != 0 && changed != 1) return in.refuse("the clock's changed flag is neither 0 nor 1");
    return true;
}

// Tests only the length again; the ranges rest on checkBlock having accepted the block.
bool cBattleClock::loadBlock(tSaveCursor& in) {
    if (!in.fits(24)) return false;
    hours_ = in.i32();
    minutes_ = in.i32();
    seconds_ = in.i32();
    stepsPerSecond_ = in.i32();
    stepCount_ = in.i32();
    changed_ = in.i32();
    format();
    return true;
}
