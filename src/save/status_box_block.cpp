// The status box's saved-game block.
#include "battle/panels/status_box.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "save/save_fields.h"

// Field by field: the place and size, the objective and counter texts, the
// composed lines, their rows and the flags. The layout numbers are read from
// the constants again, not stored.
bool cStatusBox::saveBlock(cSaveBody& out) const {
    ByteBuffer& b = out.bytes;
    for (int32_t v : {x_, y_, width_, height_}) b.i32(v);
    b.bytes(objective_, sizeof objective_);
    b.bytes(label_, sizeof label_);
    b.bytes(lines_, sizeof lines_);
    b.bytes(values_, sizeof values_);
    b.bytes(shown_, sizeof shown_);
    for (const tRow& r : rows_) {
        b.u8(uint8_t(r.kind));
        b.i32(r.player);
    }
    for (bool f : flagged_) b.u8(f ? 1 : 0);
    for (int32_t v : {counterIndex_, perPlayer_, timer_}) b.i32(v);
    b.u8(objectiveOn_ ? 1 : 0);
    b.u8(pauseOn_ ? 1 : 0);
    for (int32_t v : {lineCount_, shownCount_, nameWidth_}) b.i32(v);
    return true;
}

// Reads the block into `box` (only its stored fields); false on any field
// outside what the box can hold.
bool cStatusBox::readStored(tSaveCursor& in, cStatusBox& box) {
    const char* bad = nullptr;  // the first field refused, named by the refusal
    auto mark = [&](bool fine, const char* field) {
        if (!fine && !bad) bad = field;
    };
    auto flag = [&](bool& out, const char* field) {
        const uint8_t v = in.u8();
        out = v != 0;
        mark(v <= 1, field);
    };
    box.x_ = in.i32();
    box.y_ = in.i32();
    box.width_ = in.i32();
    box.height_ = in.i32();
    mark(readFixedText(in, box.objective_, sizeof box.objective_), "objective (a text without its end)");
    mark(readFixedText(in, box.label_, sizeof box.label_), "label (a text without its end)");
    for (auto& l : box.lines_) mark(readFixedText(in, l, sizeof l), "lines (a text without its end)");
    for (auto& l : box.values_) mark(readFixedText(in, l, sizeof l), "values (a text without its end)");
    for (auto& l : box.shown_) mark(readFixedText(in, l, sizeof l), "shown (a text without its end)");
    for (tRow& r : box.rows_) {
        const uint8_t kind = in.u8();
        r.player = in.i32();
        // The player is only looked up through the table's checked lookup.
        mark(kind <= uint8_t(Kind::Pause), "rows.kind");
        r.kind = Kind(kind);
    }
    for (bool& f : box.flagged_) flag(f, "flagged");
    box.counterIndex_ = in.i32();
    box.perPlayer_ = in.i32();
    box.timer_ = in.i32();
    flag(box.objectiveOn_, "objectiveOn");
    flag(box.pauseOn_, "pauseOn");
    box.lineCount_ = in.i32();
    box.shownCount_ = in.i32();
    box.nameWidth_ = in.i32();
    if (!in.ok()) return in.refuse("the status box is cut short");
    if (bad) return in.refuse(std::string("its field ") + bad + " is refused");
    if (box.lineCount_ < 0 || box.lineCount_ > kStatusLines) return in.refuseOutside("lineCount", box.lineCount_, 0, kStatusLines);
    if (box.shownCount_ < 0 || box.shownCount_ > kStatusLines)
        return in.refuseOutside("shownCount", box.shownCount_, 0, kStatusLines);
    return true;
}

bool cStatusBox::checkBlock(tSaveCursor& in) const {
    std::unique_ptr<cStatusBox> scratch = std::make_unique<cStatusBox>();
    return readStored(in, *scratch);
}

// The message-box panel is put at rest before this block loads, so the box
// stands at the top of the map: its stored height from the top is cleared.
bool cStatusBox::loadBlock(tSaveCursor& in) {
    std::unique_ptr<cStatusBox> stored = std::make_unique<cStatusBox>();
    if (!readStored(in, *stored)) return false;
    redrawBox();
    stored->metrics_ = metrics_;
    stored->measure_ = measure_;
    *this = *stored;
    y_ = 0;
    redrawBox();
    return true;
}
