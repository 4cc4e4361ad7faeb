// The message-box queue's saved-game block.
#include "battle/panels/message_boxes.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "save/save_fields.h"

namespace {

// The order and widths here are the record's format, and readQueuedBox has to mirror them: most
// fields take four bytes, but object takes two and shown one.
void writeQueuedBox(ByteBuffer& b, const tMessageBox& box) {
    b.i32(box.serial);
    b.i32(box.titleX);
    b.bytes(box.title, sizeof box.title);
    b.bytes(box.text, sizeof box.text);
    // All the lines go out as one run of bytes, used or not; the reader takes them back line by
    // line, which covers the same bytes.
    b.bytes(box.lines, sizeof box.lines);
    b.i32(box.lineCount);
    b.i32(box.wrapWidth);
    for (int32_t v : box.buttons) b.i32(v);
    for (int32_t v : {box.buttonCount, box.choiceA, box.choiceB, box.answerKind, box.kind, box.picture}) b.i32(v);
    b.u16(box.object);
    b.i32(box.research);
    b.i32(box.countdown);
    b.u8(box.shown);
    b.i32(box.value);
    b.i32(box.spied);
    b.bytes(box.spiedName, sizeof box.spiedName);
    for (int32_t v : {box.spiedCredits, box.spiedUnits, box.spiedBuildings}) b.i32(v);
    for (int32_t v : box.allies) b.i32(v);
    b.i32(box.allyCount);
}

// One box; refused naming the field when a count, kind, player or text lies
// outside the box.
bool readQueuedBox(tSaveCursor& in, tMessageBox& box, int32_t n) {
    // All fields are read before any is judged, so the checks further down see a complete record.
    // Values land directly in box even when it is then refused, which is why callers pass a
    // scratch box.
    const std::string record = "message box " + std::to_string(n);
    // Returns what refuse returns, so a check can report and leave in one statement. A shown of 3
    // in the third box gives "message box 2: its field shown 3 lies outside 0 .. 1".
    auto outside = [&](const std::string& field, int64_t v, int64_t low, int64_t high) {
        return in.refuse(record + ": its field " + field + " " + std::to_string(v) + " lies outside " + std::to_string(low) +
                         " .. " + std::to_string(high));
    };
    box.serial = in.i32();
    box.titleX = in.i32();
    // Once one text fails, ok stays false and the later texts are skipped. The numbers read after
    // that come from the wrong place, but the record is refused below before they are used.
    bool ok = readFixedText(in, box.title, sizeof box.title) && readFixedText(in, box.text, sizeof box.text);
    for (auto& line : box.lines) ok = ok && readFixedText(in, line, sizeof line);
    box.lineCount = in.i32();
    box.wrapWidth = in.i32();
    for (int32_t& v : box.buttons) v = in.i32();
    box.buttonCount = in.i32();
    box.choiceA = in.i32();
    box.choiceB = in.i32();
    box.answerKind = in.i32();
    box.kind = in.i32();
    box.picture = in.i32();
    box.object = in.u16();
    box.research = in.i32();
    box.countdown = in.i32();
    box.shown = in.u8();
    box.value = in.i32();
    box.spied = in.i32();
    ok = ok && readFixedText(in, box.spiedName, sizeof box.spiedName);
    box.spiedCredits = in.i32();
    box.spiedUnits = in.i32();
    box.spiedBuildings = in.i32();
    for (int32_t& v : box.allies) v = in.i32();
    box.allyCount = in.i32();
    // Tested before ok, because a record that ends early can fail a text as well, and the shortage
    // is then the cause to report.
    if (!in.ok()) return in.refuse(record + " is cut short");
    if (!ok) return in.refuse(record + ": a text field has no end within its bytes");
    if (box.lineCount < 0 || box.lineCount > kBoxLines) return outside("lineCount", box.lineCount, 0, kBoxLines);
    if (box.buttonCount < 0 || box.buttonCount > kBoxButtons) return outside("buttonCount", box.buttonCount, 0, kBoxButtons);
    if (box.kind < BOX_SCRIPT || box.kind > BOX_RESULT) return outside("kind", box.kind, BOX_SCRIPT, BOX_RESULT);
    if (box.answerKind < 0 || box.answerKind > 2) return outside("answerKind", box.answerKind, 0, 2);
    if (box.shown > 1) return outside("shown", box.shown, 0, 1);
    // Unlike the entries of allies, which start at 0, this field may also be -1.
    if (box.spied < -1 || box.spied > 7) return outside("spied", box.spied, -1, 7);
    if (box.allyCount < 0 || box.allyCount > 8) return outside("allyCount", box.allyCount, 0, 8);
    // Only the entries in use are tested: with an allyCount of 3, allies[0] to allies[2]. The
    // count itself was bounded above, so it can serve as the loop's limit.
    for (int k = 0; k < box.allyCount; ++k)
        if (box.allies[k] < 0 || box.allies[k] > 7) return outside(savedItem("allies", size_t(k)), box.allies[k], 0, 7);
    for (int k = 0; k < box.buttonCount; ++k)
        if (box.buttons[k] < 0 || box.buttons[k] > 0xFFFF) return outside(savedItem("buttons", size_t(k)), box.buttons[k], 0, 0xFFFF);
    return true;
}

// The queue's own state after the boxes.
struct tStoredBoxQueue {
    // How many entries of boxes were read from the save; the rest keep their defaults.
    int32_t count = 0;
    tMessageBox boxes[kMessageBoxSlots];
    int32_t nextSerial = 0, resultPending = 0, resultLeft = 0, useNextTitle = 0;
    char scriptTitle[kBoxTitleBytes] = {}, nextScriptTitle[kBoxTitleBytes] = {};
    int32_t expected[8] = {};
};

// Both checkBlock and loadBlock read through this function, so a block that passes the check is
// judged by the same rules when it is loaded.
bool readStoredBoxQueue(tSaveCursor& in, tStoredBoxQueue& q) {
    q.count = in.i32();
    if (!in.ok()) return in.refuse("the message boxes' count is cut short");
    // Has to come before the loop, since count decides how far boxes is filled.
    if (q.count < 0 || q.count > kMessageBoxSlots) return in.refuseOutside("count", q.count, 0, kMessageBoxSlots);
    for (int32_t n = 0; n < q.count; ++n)
        if (!readQueuedBox(in, q.boxes[n], n)) return false;
    q.nextSerial = in.i32();
    q.resultPending = in.i32();
    // A text can fail because the data ran out or because it has no terminator; in.ok() tells the
    // two apart for the message.
    if (!readFixedText(in, q.scriptTitle, sizeof q.scriptTitle) ||
        !readFixedText(in, q.nextScriptTitle, sizeof q.nextScriptTitle))
        return in.ok() ? in.refuse("its field scriptTitle or nextScriptTitle has no end within its bytes")
                       : in.refuse("the message boxes' queue is cut short");
    // The reading order follows saveBlock, not the order of the struct's members: resultLeft comes
    // last, after the expected values.
    q.useNextTitle = in.i32();
    for (int32_t& e : q.expected) e = in.i32();
    q.resultLeft = in.i32();
    if (!in.ok()) return in.refuse("the message boxes' queue is cut short");
    if (q.resultPending < 0 || q.resultPending > 1) return in.refuseOutside("resultPending", q.resultPending, 0, 1);
    if (q.resultLeft < 0 || q.resultLeft > 1) return in.refuseOutside("resultLeft", q.resultLeft, 0, 1);
    if (q.useNextTitle < 0 || q.useNextTitle > 1) return in.refuseOutside("useNextTitle", q.useNextTitle, 0, 1);
    return true;
}

}  // namespace

// The box count and the boxes, then the queue state: serial, result flag,
// the two script titles, which title is next, the answer sequence of each
// player and whether the result box was left. Where the panel stands is not
// stored: a load puts it at rest.
bool cMessageBoxQueue::saveBlock(cSaveBody& out) const {
    ByteBuffer& b = out.bytes;
    b.i32(count_);
    // Only the waiting boxes are written, so the block's length varies with the count in front of
    // it.
    for (int32_t n = 0; n < count_; ++n) writeQueuedBox(b, boxes_[n]);
    b.i32(nextSerial_);
    b.i32(resultPending_);
    b.bytes(scriptTitle_, sizeof scriptTitle_);
    b.bytes(nextScriptTitle_, sizeof nextScriptTitle_);
    b.i32(useNextTitle_);
    for (int32_t e : expected_) b.i32(e);
    // Stored as exactly 0 or 1, the only values the reader accepts.
    b.i32(resultLeft_ ? 1 : 0);
    return true;
}

// Reads the whole block into a scratch queue and drops it, leaving the live queue as it is. The
// scratch queue lives on the heap, as it holds the text buffers of every slot.
bool cMessageBoxQueue::checkBlock(tSaveCursor& in) const {
    std::unique_ptr<tStoredBoxQueue> q = std::make_unique<tStoredBoxQueue>();
    return readStoredBoxQueue(in, *q);
}

// Nothing in the live queue changes until the whole block has been read and accepted, so a refused
// block leaves the running queue intact.
bool cMessageBoxQueue::loadBlock(tSaveCursor& in) {
    std::unique_ptr<tStoredBoxQueue> q = std::make_unique<tStoredBoxQueue>();
    if (!readStoredBoxQueue(in, *q)) return false;
    // Runs while the members still describe the queue from before the load, and only when the side
    // stays the same.
    if (!in.sideChanged) putPanelAtRest();
    count_ = q->count;
    // Slots beyond the loaded count are reset, so no box from before the load stays behind: with a
    // count of 2, slots 0 and 1 are loaded and the others emptied.
    for (int32_t n = 0; n < kMessageBoxSlots; ++n) boxes_[n] = n < count_ ? q->boxes[n] : tMessageBox();
    nextSerial_ = q->nextSerial;
    resultPending_ = q->resultPending;
    resultLeft_ = q->resultLeft != 0;
    std::memcpy(scriptTitle_, q->scriptTitle, sizeof scriptTitle_);
    std::memcpy(nextScriptTitle_, q->nextScriptTitle, sizeof nextScriptTitle_);
    useNextTitle_ = q->useNextTitle;
    std::memcpy(expected_, q->expected, sizeof expected_);
    // With no box waiting this is the final state: idle, with position and target both at the
    // closed place, so there is no movement left to make.
    state_ = BOXST_IDLE;
    y_ = targetY_ = layout_.closedY;
    if (count_ > 0) {
        // The texts are wrapped again for the current layout, and the head
        // box opens again from the closed place.
        for (int32_t n = 0; n < count_; ++n) {
            tMessageBox& b = boxes_[n];
            // The saved titleX and wrapWidth are replaced by those of the current layout, picked
            // by the box's kind, which the reader has already held to BOX_SCRIPT .. BOX_RESULT.
            b.titleX = layout_.titleXOf[groupOf(b.kind)];
            b.wrapWidth = layout_.wrapOf[groupOf(b.kind)];
            wrapText(b.text, b, b.wrapWidth);
        }
        // Only the head box is marked as shown; the boxes behind it keep the flag they were saved
        // with.
        boxes_[0].shown = 1;
        state_ = BOXST_OPENING;
    }
    return true;
}
