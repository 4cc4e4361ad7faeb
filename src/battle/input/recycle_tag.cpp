// The repair and recycle target box: its lines, its place and its life.
#include "battle/input/recycle_tag.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/string_table.h"
#include "battle/commands/bat_info.h"
#include "battle/input/command_orders.h"
#include "battle/screen/dirty_cells.h"
#include "battle/input/mouse_input.h"
#include "battle/screen/screen_composition.h"
#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
#include "objects/object.h"
#include "objects/order.h"
#include "world/works/upkeep_production.h"
#include "world/orders/order_handlers.h"

// Builds a small text box beside the cursor while a unit repair or recycling waits for its target,
// holding either one refusal or the name, money and price of the unit hit. updateRecycleTag runs
// per frame on mouseState, so the hit test has to come first; it hides the box when mode or hit no
// longer fits and rebuilds it when the spot, the object or its hit points change. drawRecycleTag
// only paints the stored lines and box. init and setClip must precede both, as placement uses the
// line height and clip edges they set.
cRecycleTag* recycleTag = nullptr;

namespace {

constexpr int kTagBoxMargin = 6;
constexpr int32_t kTagNoTarget = 440;
constexpr int32_t kTagRepairNotOwn = 383, kTagRepairHologram = 381, kTagRepairFull = 385,
                  kTagRepairGoing = 351;
constexpr int32_t kTagRecycleNotOwn = 384, kTagRecycleHero = 386, kTagRecycleHologram = 382,
                  kTagRecycleGoing = 352;
constexpr int32_t kTagRepairCost = 553, kTagRefund = 554, kTagPrice = 555;
constexpr int kTagFastRepairResearch = 121, kTagRepairResearch = 84;

const char* tagText(int32_t index) { return strings ? (*strings)[index] : ""; }

bool tagIsHologram(const tObject& o) { return (o.flags & OBJF_HOLOGRAM) != 0; }
// Looks at the side of the type as well as the owner, so a unit the player holds whose type is of
// another side gets the same refusal as a foreign one.
bool tagOwnUnitOfSideOne(const tObject& o) {
    return command_orders::typeOf(o).side == 1 && !command_orders::isBuilding(o) && command_orders::isOwn(o);
}

// The refusal text of a repair or recycle target, 0 when it may be one.
int32_t tagRefusalOf(const tObject& o, int32_t mode) {
    using namespace command_orders;
    // The first test that fails picks the text, so a hologram at full hit points is refused as a
    // hologram, not as undamaged. Zero means no refusal, which lets buildLines use the result as
    // its condition.
    if (mode == kRepairUnitMode) {
        if (!tagOwnUnitOfSideOne(o)) return kTagRepairNotOwn;
        if (tagIsHologram(o)) return kTagRepairHologram;
        if (o.hp >= command_orders::maxHpOf(o)) return kTagRepairFull;
        if (o.state == ST_GOTO_REPAIR) return kTagRepairGoing;
        return 0;
    }
    // Recycling has its own ownership test and refuses heroes, which repair accepts. Hit points
    // are not tested, since damage only lowers the refund.
    if (typeOf(o).side != 1 || isBuilding(o) || !isOwnWithOwnTechnology(o)) return kTagRecycleNotOwn;
    if (isHero(o)) return kTagRecycleHero;
    if (tagIsHologram(o)) return kTagRecycleHologram;
    if (o.state == ST_GOTO_RECYCLE) return kTagRecycleGoing;
    return 0;
}

}  // namespace

// In 64 bits: a price times a research rate times the missing hit points
// passes 32 bits.
int64_t unitRepairCost(uint16_t id) {
    const tObject& o = objectPool[id];
    const int64_t maximum = command_orders::maxHpOf(o);
    if (maximum <= 0) return 0;
    // The fast repair rate replaces the ordinary one once researched; the two are not added.
    const int64_t rate = researchDone(o, kTagFastRepairResearch) ? researchBonus(kTagFastRepairResearch)
                                                               : researchBonus(kTagRepairResearch);
    const int64_t price = command_orders::typeOf(o).price;
    // The rate counts sixteenths of the price: rate 8 and price 1000 make 500 for a full repair,
    // and a unit at 50 of 200 hit points costs 500 * 150 / 200 = 375. Dividing last matters, as
    // 150 / 200 alone would be 0 in integers.
    return ((rate * price) >> 4) * (maximum - o.hp) / maximum;
}

int64_t unitRecycleRefund(uint16_t id) {
    const tObject& o = objectPool[id];
    const int64_t maximum = command_orders::maxHpOf(o);
    if (maximum <= 0) return 0;
    // Price 1000 at 50 of 200 hit points brings back 250; an undamaged unit brings back its whole
    // price.
    return int64_t(command_orders::typeOf(o).price) * o.hp / maximum;
}

void cRecycleTag::init(cGraphicsLib* graphics, cFontLib* fonts) {
    graphics_ = graphics;
    fonts_ = fonts;
    font_ = 0;
    lineHeight_ = (fonts ? fonts->lineHeight(0) : 0) + 2;
    clipLeft_ = clipRight_ = 0;
    clipTop_ = clipBottom_ = 0;
    shown_ = 0;
    objectId_ = objectHp_ = 0;
    cellX_ = cellY_ = 0;
    hitKind_ = 0;
    cursorX_ = cursorY_ = 0;
}

void cRecycleTag::setClip(int x, int y, int w, int h) {
    const int width = graphics_ ? graphics_->width() : 0, height = graphics_ ? graphics_->height() : 0;
    clipLeft_ = std::max(0, x);
    // The clip edges are inclusive: x 100 and w 640 on a width of 800 give 100 to 739, while w 800
    // would pass the screen and stops at 799.
    clipRight_ = clipLeft_ + w < width ? clipLeft_ + w - 1 : width - 1;
    clipTop_ = std::max(0, y);
    clipBottom_ = clipTop_ + h < height ? clipTop_ + h - 1 : height - 1;
}

void cRecycleTag::markBoxDirty() const {
    // Works on whatever box_ holds now, so an old box must be marked before a new one is placed.
    // The edges are inclusive, hence the + 1.
    const int w = box_.right - box_.left + 1, h = box_.bottom - box_.top + 1;
    if (graphics_) graphics_->addDirtyRect(box_.left, box_.top, w, h);
    if (dirtyCells && graphics_) dirtyCells->redrawScreenRect(box_.left, box_.top, w, h);
}

// With `force` a hidden box is marked too, which the show methods need for a box just placed. The
// lines and box_ survive, but everything that tells what the box was built for is cleared.
void cRecycleTag::hide(bool force) {
    if (shown_ || force) markBoxDirty();
    shown_ = 0;
    objectId_ = objectHp_ = 0;
    cellX_ = cellY_ = 0;
    hitKind_ = 0;
    cursorX_ = cursorY_ = 0;
}

void cRecycleTag::refusal(int32_t index) {
    std::snprintf(lines_[0], kLineSize, "%s", tagText(index));
    lineCount_ = 1;
}

void cRecycleTag::buildLines(uint16_t id, int32_t mode) {
    std::memset(lines_, 0, sizeof lines_);
    lineCount_ = textWidth_ = 0;
    const tObject* o = id ? &objectPool[id] : nullptr;
    // Id 0 and the types 54 to 62 share the text for no target, and the pool is not read for id 0.
    if (!o || (o->tipo >= 54 && o->tipo <= 62)) {
        refusal(kTagNoTarget);
    } else if (const int32_t why = tagRefusalOf(*o, mode)) {
        refusal(why);
    } else {
        const bool repair = mode == kRepairUnitMode;
        const long long money = repair ? unitRepairCost(id) : unitRecycleRefund(id);
        std::snprintf(lines_[0], kLineSize, "%c%s%c", TEXT_TOGGLE_COLOUR, displayName(id), TEXT_TOGGLE_COLOUR);
        std::snprintf(lines_[1], kLineSize, "%s $%lld", tagText(repair ? kTagRepairCost : kTagRefund), money);
        std::snprintf(lines_[2], kLineSize, "%s $%d", tagText(kTagPrice), int(command_orders::typeOf(*o).price));
        lineCount_ = 3;
    }
    for (int i = 0; i < lineCount_ && fonts_; ++i) textWidth_ = std::max(textWidth_, fonts_->textWidth(font_, lines_[i]));
    placeBox(mouseState.input.x, mouseState.input.y);
}

void cRecycleTag::placeBox(int cursorX, int cursorY) {
    const int L = lineHeight_, n = lineCount_;
    // The margin goes into the member itself, so a second call without buildLines, which resets
    // textWidth_, would widen the box again.
    textWidth_ += kTagBoxMargin;
    const int W = textWidth_;
    const int x = std::max((videoControl ? videoControl->viewX : 0) + cursorX - W / 2, clipLeft_);
    // The box goes above the cursor if it fits: with L 14, n 3 and the cursor at 300 it spans 232
    // to 278. At 50 the top would be -18, so it moves below, to 76. If that passes the lower clip
    // edge, the box is pinned to it.
    int y = cursorY - L * (n + 1) - 12;
    if (y < clipTop_) y = cursorY + L + 12;
    if (y + n * L + 4 <= clipBottom_) {
        box_.top = y, box_.bottom = y + n * L + 4;
    } else {
        box_.bottom = clipBottom_, box_.top = clipBottom_ - n * L - 4;
    }
    if (x + W < clipRight_) {
        box_.left = x, box_.right = x + W;
    } else {
        box_.right = clipRight_, box_.left = clipRight_ - W;
    }
}

// The cursor with the view's scroll added: scrolling under a still cursor
// puts another thing under it.
bool cRecycleTag::sameSpot(int32_t hitKind, int x, int y) const {
    return hitKind == hitKind_ && x == cursorX_ && y == cursorY_;
}

void cRecycleTag::showObject(uint16_t id) {
    const uint16_t hp = objectPool[id].hp;
    // Hit points belong to the key because cost and refund follow them.
    if (shown_ && id == objectId_ && hp == objectHp_) return;
    // The first hide marks the old box, buildLines overwrites it, and the second marks the new
    // one. The fields below come last because hide clears them.
    hide(false);
    buildLines(id, interf->orderMode);
    hide(true);
    shown_ = 1;
    objectId_ = id, objectHp_ = hp;
    cellX_ = cellY_ = 0;
}

void cRecycleTag::showRemembered(int x, int y) {
    if (shown_ && x == cellX_ && y == cellY_) return;
    hide(false);
    // A remembered building has no object id here, so it gets the text for no target and its cell
    // serves as the key.
    buildLines(0, interf->orderMode);
    hide(true);
    shown_ = 1;
    cellX_ = x, cellY_ = y;
    objectId_ = objectHp_ = 0;
}

void cRecycleTag::update() {
    const int32_t mode = interf ? interf->orderMode : command_orders::kNoMode;
    if (mode != kRepairUnitMode && mode != kRecycleUnitMode) return hide(false);
    const tMouseState& m = mouseState;
    const int x = m.input.x + (videoControl ? videoControl->scrollCellX * kScreenCellWidth : 0);
    const int y = m.input.y + (videoControl ? videoControl->scrollCellY * kScreenCellHeight : 0);
    // Moving the cursor or the view drops the box and its key, so the show call below places it
    // afresh; when all is still, that call returns early.
    if (!sameSpot(m.hitKind, x, y)) hide(false);
    const bool miniObject = m.hitKind == HIT_MINIMAP && (m.minimapClass == MINI_FRIEND || m.minimapClass == MINI_FOE);
    const bool miniGhost = m.hitKind == HIT_MINIMAP && (m.minimapClass == MINI_GHOST || m.minimapClass == MINI_GHOST_FOE);
    if (m.hitKind == HIT_FRIEND || m.hitKind == HIT_FOE || miniObject) showObject(m.hitObject);
    else if (m.hitKind == HIT_GHOST || m.hitKind == HIT_GHOST_FOE || miniGhost) showRemembered(m.hitGhost.cellX, m.hitGhost.cellY);
    else return hide(false);
    // Recorded after the show calls, whose hide resets these fields; set earlier, they would be
    // lost and the box rebuilt the next frame.
    hitKind_ = m.hitKind;
    cursorX_ = x, cursorY_ = y;
}

int cRecycleTag::draw(uint16_t fillColour, uint16_t frameColour, const uint16_t* palette1, const uint16_t* palette2) {
    if (!shown_ || !graphics_) return 0;
    // The rectangle ends one past the box's inclusive edges.
    tRect r{box_.left, box_.top, box_.right + 1, box_.bottom + 1};
    graphics_->fill(fillColour, &r);
    graphics_->drawFrame(box_.left, box_.top, box_.right - box_.left + 1, box_.bottom - box_.top + 1, frameColour);
    for (int i = 0; i < lineCount_ && fonts_; ++i)
        fonts_->drawText(font_, box_.left + 4, box_.top + 3 + i * lineHeight_, lines_[i], palette1, palette2);
    return lineCount_;
}

void updateRecycleTag() {
    if (recycleTag) recycleTag->update();
}

void drawRecycleTag() {
    if (recycleTag && interf) recycleTag->draw(0x2104, 0xFFFF, interf->whiteTextColours[0], interf->yellowTextColours);
}
