// Hotspot sections, hit testing and the mouse reaction of every hotspot type.
#include "engine/hotspot_lib.h"

#include <algorithm>

#include "base/byte_codec.h"
#include "base/data_section.h"
#include "base/timer_lib.h"
#include "engine/graphics_lib.h"

// Turns a packed hotspot section into live screen rectangles and finds the one under the mouse.
// parseHotspotSection checks the whole section before handing it over; loadSection then takes its
// vectors and turns pool offsets into pointers, which hold only while pool_ is neither resized nor
// cleared. hitTest has to run before update, because it sets current_, the hotspot whose mouse
// reaction update runs. Visible state changes end in markDirty, which hands the rectangle to the
// graphics library.
cHotspotLib* hotspotLib = nullptr;

namespace {

// Keeps every parsed index below NO_HOTSPOT (0xFFFF), so a shortcut's 16-bit number can name any
// hotspot and still have a value for none.
constexpr int32_t kMaxHotspots = 0xFFFE;
constexpr int32_t kMaxPool = 1 << 24;

// The packed record does not align its integers, so each field is read at its own offset: 5 single
// bytes, then 13 four-byte values, 5 + 13 * 4 = 57 bytes.
void readRecord(ByteReader& in, size_t at, tHotspot& h, int32_t& text, int32_t& edit) {
    h.disabled = in.u8(at);
    h.hidden = in.u8(at + 1);
    h.type = in.u8(at + 2);
    h.state = in.u8(at + 3);
    h.group = in.u8(at + 4);
    h.delay = in.i32(at + 5);
    h.font = in.i32(at + 9);
    text = in.i32(at + 13);
    edit = in.i32(at + 17);
    h.textCapacity = in.i32(at + 21);
    for (int i = 0; i < 4; ++i) h.cell[i] = in.i32(at + 25 + size_t(i) * 4);
    h.x = in.i32(at + 41), h.y = in.i32(at + 45), h.w = in.i32(at + 49), h.h = in.i32(at + 53);
}

// The pool records no buffer sizes: an edit buffer owns the bytes up to the
// next text or buffer that starts after it, or to the pool's end.
void workOutCapacities(tHotspotSection& s) {
    std::vector<int32_t> starts;
    for (size_t i = 0; i < s.hotspots.size(); ++i) {
        starts.push_back(s.textAt[i]);
        if (s.editAt[i] >= 0) starts.push_back(s.editAt[i]);
    }
    std::sort(starts.begin(), starts.end());
    const int32_t poolSize = int32_t(s.pool.size()) - 1;  // the last byte is our terminator
    for (size_t i = 0; i < s.hotspots.size(); ++i) {
        tHotspot& h = s.hotspots[i];
        h.textCapacity = std::clamp(h.textCapacity, 0, poolSize - s.textAt[i]);
        if (s.editAt[i] < 0) continue;
        // upper_bound looks for a start strictly past this buffer, so a text at the same offset
        // does not cut it to nothing. With starts 10, 40, 40 and 64, a buffer at 40 gets 24 bytes.
        const auto next = std::upper_bound(starts.begin(), starts.end(), s.editAt[i]);
        h.editCapacity = (next == starts.end() ? poolSize : *next) - s.editAt[i];
    }
}

}  // namespace

bool parseHotspotSection(const uint8_t* data, size_t size, tHotspotSection& out, std::string& why) {
    ByteReader in(data, size);
    const int32_t count = in.i32(0), poolSize = in.i32(4);
    if (!in.ok()) return why = "no hotspot header", false;
    if (count < 0 || count > kMaxHotspots) return why = "hotspot count " + std::to_string(count) + " out of range", false;
    if (poolSize < 0 || poolSize > kMaxPool) return why = "text pool size " + std::to_string(poolSize) + " out of range", false;
    // Two hotspots end at 8 + 2 * 57 = 122. The pool and the 65536-byte shortcut table must fit
    // after that, so the check below covers all later reads.
    const size_t recordsEnd = 8 + size_t(count) * kHotspotRecordSize;
    if (!in.fits(recordsEnd, size_t(poolSize) + kShortcutTableSize)) return why = "the section is shorter than its counts", false;
    tHotspotSection s;
    s.hotspots.resize(size_t(count));
    s.textAt.resize(size_t(count));
    s.editAt.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        readRecord(in, 8 + size_t(i) * kHotspotRecordSize, s.hotspots[size_t(i)], s.textAt[size_t(i)], s.editAt[size_t(i)]);
        int32_t& edit = s.editAt[size_t(i)];
        // Offset 0 means no edit buffer in the section, so a real buffer starts at 1 or later.
        if (edit == 0) edit = -1;
        if (s.textAt[size_t(i)] < 0 || s.textAt[size_t(i)] >= poolSize || edit >= poolSize || edit < -1)
            return why = "hotspot " + std::to_string(i) + " has a text outside the pool", false;
    }
    // The extra zero byte ends a text that runs up to the pool's last byte.
    s.pool.assign(size_t(poolSize) + 1, 0);
    in.bytes(recordsEnd, s.pool.data(), size_t(poolSize));
    s.shortcuts.resize(size_t(kShortcutKeys) * kShortcutsPerKey);
    const size_t table = recordsEnd + size_t(poolSize);
    for (size_t i = 0; i < s.shortcuts.size(); ++i) {
        s.shortcuts[i] = tShortcut{in.u16(table + i * 4), in.u16(table + i * 4 + 2)};
        if (s.shortcuts[i].hotspot != NO_HOTSPOT && s.shortcuts[i].hotspot >= count)
            return why = "a shortcut of key " + std::to_string(i / kShortcutsPerKey) + " names a missing hotspot", false;
    }
    workOutCapacities(s);
    // The result is handed over only here, so a refused section leaves the caller's value
    // untouched.
    out = std::move(s);
    return true;
}

int cHotspotLib::init(cGraphicsLib* graphics, cInputLib* input, cFontLib* fonts, cTimerLib* timer) {
    graphics_ = graphics;
    input_ = input;
    fonts_ = fonts;
    timer_ = timer;
    return 1;
}

int cHotspotLib::load(const std::string& file, const char* tag) {
    // Dropping the old hotspots first means a missing or refused section leaves the library empty.
    unload();
    cDataSection section(file, tag);
    if (!section.isOpen()) return section.refuseUnopened();
    const int64_t size = section.remaining();
    std::vector<uint8_t> bytes(size_t(size > 0 ? size : 0));
    if (!section.readBytes(bytes.data(), bytes.size())) return section.refuse("cannot read the hotspots");
    tHotspotSection parsed;
    std::string why;
    if (!parseHotspotSection(bytes.data(), bytes.size(), parsed, why)) return section.refuse("%s", why.c_str());
    return loadSection(std::move(parsed));
}

int cHotspotLib::loadSection(tHotspotSection section) {
    unload();
    hotspots_ = std::move(section.hotspots);
    pool_ = std::move(section.pool);
    shortcuts_ = std::move(section.shortcuts);
    for (size_t i = 0; i < hotspots_.size(); ++i) {
        // The pointers are taken after pool_ has received its storage; resizing pool_ later would
        // leave them dangling.
        hotspots_[i].text = pool_.data() + section.textAt[i];
        hotspots_[i].editBuffer = section.editAt[i] >= 0 ? pool_.data() + section.editAt[i] : nullptr;
        if (!hotspots_[i].editBuffer) hotspots_[i].editCapacity = 0;
    }
    repeatLast_ = 0;
    current_ = NO_HOTSPOT;
    return 1;
}

void cHotspotLib::unload() {
    hotspots_.clear();
    pool_.clear();
    shortcuts_.clear();
    std::fill(std::begin(editText_), std::end(editText_), 0);
    keyCount_ = 0;
    editScroll_ = editViewEnd_ = editCursor_ = 0;
    insertMode_ = 1;
    shortcutFrames_ = shortcutLit_ = 0;
    shortcutHotspot_ = current_ = focus_ = NO_HOTSPOT;
    dragClip_ = 0;
}

void cHotspotLib::release() {
    unload();
    graphics_ = nullptr;
    input_ = nullptr;
    fonts_ = nullptr;
    timer_ = nullptr;
}

int32_t cHotspotLib::now() const { return timer_ ? timer_->getTicks() : 0; }

void cHotspotLib::resetTimers() { repeatLast_ = blinkLast_ = now(); }

bool cHotspotLib::usable(int n) const {
    return n >= 0 && n < count() && !hotspots_[size_t(n)].disabled && !hotspots_[size_t(n)].hidden;
}

// The index is not checked, so callers must pass a valid one. An unchanged state returns early,
// which lets the reactions call this every frame without adding dirty rectangles.
void cHotspotLib::setState(int n, uint8_t state) {
    tHotspot& h = hotspots_[size_t(n)];
    if (h.state == state) return;
    h.state = state;
    if (h.type != HOT_AREA) markDirty(n);
}

void cHotspotLib::markDirty(int n) {
    if (!graphics_ || n < 0 || n >= count()) return;
    const tHotspot& h = hotspots_[size_t(n)];
    if (h.x >= graphics_->width() || h.y >= graphics_->height() || h.x + h.w < 0 || h.y + h.h < 0) return;
    graphics_->addDirtyRect(h.x, h.y, h.w, h.h);
}

int cHotspotLib::hitTest(const tInputState& s) {
    int hit = NO_HOTSPOT;
    // The first match wins, so where rectangles overlap the lower index gets the mouse. Right and
    // bottom edges are exclusive: x 10 with w 5 covers 10 to 14.
    for (int i = 0; i < count(); ++i) {
        const tHotspot& h = hotspots_[size_t(i)];
        if (h.disabled || h.hidden) continue;
        if (s.x >= h.x && s.x < h.x + h.w && s.y >= h.y && s.y < h.y + h.h) {
            hit = i;
            break;
        }
    }
    if (hit != current_ && current_ != NO_HOTSPOT && current_ < count()) {
        repeatLast_ = now();
        repeatTicks_ = 0;
        tHotspot& left = hotspots_[size_t(current_)];
        // For these types HOT_DOWN means selected or focused, not pressed, so it must survive the
        // mouse leaving.
        const bool keeps = left.type == HOT_RADIO || left.type == HOT_TOGGLE || left.type == HOT_EDIT;
        if (left.state == HOT_LIT || (left.state == HOT_DOWN && !keeps)) {
            left.state = HOT_NORMAL;
            markDirty(current_);
        }
    }
    current_ = hit;
    return hit;
}

void cHotspotLib::setText(int n, const char* text) {
    if (n < 0 || n >= count() || !text) return;
    tHotspot& h = hotspots_[size_t(n)];
    if (h.textCapacity <= 0) return;
    int i = 0;
    while (i < h.textCapacity && text[i]) {
        h.text[i] = text[i];
        ++i;
    }
    // The capacity includes the terminator. With capacity 4, "abcdef" first fills four bytes, then
    // the last one becomes zero and "abc" remains.
    h.text[i < h.textCapacity ? i : h.textCapacity - 1] = 0;
}

void cHotspotLib::deselectGroup(int n) {
    if (n < 0 || n >= count()) return;
    const uint8_t group = hotspots_[size_t(n)].group;
    // A group is an unbroken run of neighbours with the same number. For groups 1, 1, 2, 2, 2, 1
    // and n = 3 the run is 2 to 4, and the last hotspot is not part of the first two's group.
    int first = n, last = n;
    while (first > 0 && hotspots_[size_t(first - 1)].group == group) --first;
    while (last + 1 < count() && hotspots_[size_t(last + 1)].group == group) ++last;
    for (int i = first; i <= last; ++i) {
        if (hotspots_[size_t(i)].state == HOT_DOWN) {
            hotspots_[size_t(i)].state = HOT_NORMAL;
            markDirty(i);
            return;
        }
    }
}
