// Cursor animations: loading, selecting and stepping, looped or ping-pong.
#include "engine/anim_sequencer.h"

#include "base/byte_codec.h"
#include "base/data_section.h"
#include "base/timer_lib.h"
#include "engine/input_lib.h"

// Plays cursor animations from a data section. load reads the bytes, parseCursorAnimSection checks
// them and loadRecords installs them with the input library and timer. From then on step advances
// the frame when its delay has passed, and show hands the sprite and hot spot to the input
// library. Loading itself shows nothing; the cursor changes at the next due step, a restart or the
// selection of another animation.
cAnimSequencer* mouseAnim = nullptr;

bool parseCursorAnimSection(const uint8_t* data, size_t size, std::vector<tCursorAnim>& out, std::string& why) {
    ByteReader in(data, size);
    const int32_t count = in.i32(0);
    if (!in.ok()) return why = "no animation count", false;
    // Checked before the vector is sized, so a negative or oversized count cannot drive the
    // allocation.
    if (count < 0 || !in.fits(4, size_t(count) * kCursorAnimRecordSize))
        return why = "animation count " + std::to_string(count) + " does not fit the section", false;
    std::vector<tCursorAnim> anims(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const size_t at = 4 + size_t(i) * kCursorAnimRecordSize;
        tCursorAnim& a = anims[size_t(i)];
        a.hotX = in.i32(at), a.hotY = in.i32(at + 4);
        a.frameCount = in.i32(at + 8), a.pingPong = in.i32(at + 12), a.delay = in.i32(at + 16);
        for (int f = 0; f < kCursorAnimFrames; ++f) a.sprites[f] = in.i32(at + 20 + size_t(f) * 4);
        if (a.frameCount < 1 || a.frameCount > kCursorAnimFrames)
            return why = "animation " + std::to_string(i) + " has " + std::to_string(a.frameCount) + " frames", false;
    }
    // Reached only when all records passed, so a refusal leaves out as it was.
    out = std::move(anims);
    return true;
}

int cAnimSequencer::load(const std::string& file, const char* tag, cInputLib* target, cTimerLib* timer) {
    cDataSection section(file, tag);
    if (!section.isOpen()) return section.refuseUnopened();
    const int64_t size = section.remaining();
    std::vector<uint8_t> bytes(size_t(size > 0 ? size : 0));
    if (!section.readBytes(bytes.data(), bytes.size())) return section.refuse("cannot read the animations");
    std::vector<tCursorAnim> records;
    std::string why;
    if (!parseCursorAnimSection(bytes.data(), bytes.size(), records, why)) return section.refuse("%s", why.c_str());
    return loadRecords(std::move(records), target, timer);
}

int cAnimSequencer::loadRecords(std::vector<tCursorAnim> records, cInputLib* target, cTimerLib* timer) {
    records_ = std::move(records);
    target_ = target;
    timer_ = timer;
    lastStep_ = now();
    // A reload keeps the current animation and frame if that number still exists.
    if (currentAnim_ >= animCount()) currentAnim_ = 0, frame_ = 0, direction_ = 1;
    return 1;
}

// Without a timer the time stays 0, so only animations with a delay of 0 or less advance.
int32_t cAnimSequencer::now() const { return timer_ ? timer_->getTicks() : 0; }

void cAnimSequencer::show() {
    if (!target_ || currentAnim_ >= animCount()) return;
    const tCursorAnim& a = records_[size_t(currentAnim_)];
    target_->setCursorLook(a.sprites[frame_], a.hotX, a.hotY);
}

void cAnimSequencer::select(int n) {
    // Selecting the running animation again does not restart it, so repeated calls leave its
    // progress alone.
    if (n == currentAnim_ || n < 0 || n >= animCount()) return;
    currentAnim_ = n;
    restart();
}

void cAnimSequencer::restart() {
    frame_ = 0;
    direction_ = 1;
    lastStep_ = now();
    show();
}

int cAnimSequencer::step() {
    if (currentAnim_ >= animCount()) return frame_;
    const tCursorAnim& a = records_[size_t(currentAnim_)];
    const int32_t t = now();
    if (t - lastStep_ < a.delay) return frame_;
    // Counts from now, so a late call moves one frame and does not catch up.
    lastStep_ = t;
    frame_ += direction_;
    if (frame_ >= a.frameCount) {
        // Both end frames show twice: three frames run 0 1 2 2 1 0 0 1, while a loop runs 0 1 2 0.
        if (a.pingPong) direction_ = -1, frame_ = a.frameCount - 1;
        else frame_ = 0;
    } else if (frame_ < 0) {
        direction_ = 1, frame_ = 0;
    }
    show();
    return frame_;
}

void cAnimSequencer::release() {
    records_.clear();
    currentAnim_ = frame_ = 0;
    direction_ = 1;
}
