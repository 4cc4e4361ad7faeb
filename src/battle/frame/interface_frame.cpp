// The battle interface's frame and the minimap's commands.
#include "battle/frame/interface_frame.h"

#include <algorithm>

#include "base/const_table.h"
#include "base/string_table.h"
#include "base/timer_lib.h"
#include "battle/commands/bat_info.h"
#include "battle/commands/battle_clock.h"
#include "battle/screen/battle_screen.h"
#include "battle/commands/running_battle.h"
#include "battle/panels/help_tips.h"
#include "battle/input/hotspot_groups.h"
#include "battle/input/map_targeting.h"
#include "battle/screen/message_lines.h"
#include "battle/screen/minimap.h"
#include "battle/screen/order_effects.h"
#include "battle/input/mouse_input.h"
#include "battle/input/selection.h"
#include "battle/input/selection_objects.h"
#include "battle/screen/view_scroll.h"
#include "engine/graphics_lib.h"
#include "objects/object.h"
#include "world/map/map_size.h"

// Runs one pass of the battle interface in a fixed order: view scrolling, minimap, selection,
// order markers, then the panels and buttons reached through hooks. A minimap press ends in one of
// three ways: it fills interf->pendingOrder, it is refused with a message, or it moves the view.
// interf carries the waiting order mode and the pending order between these steps, and mouseState
// supplies the click they all read. Parts that are not installed are skipped.
tInterfaceFrameHooks interfaceFrameHooks;

namespace {

constexpr uint8_t kMinimapNoExtra = 255;
constexpr int32_t kMinimapRefusalSound = 232;
constexpr int32_t kPauseBlinkPeriod = 60;
constexpr int32_t kMinimapMarkerGround = 3;

// Order codes the minimap gives.
constexpr uint8_t kMinimapMove = 2, kMinimapAttack = 3, kMinimapExitPoint = 13, kMinimapPatrol = 19, kMinimapUnload = 22, kMinimapHarass = 25, kMinimapAirstrike = 27,
                  kMinimapIcbm = 60, kMinimapUnloadRb = 67, kMinimapTeleport = 76, kMinimapFog = 79;
// Refusal texts.
constexpr int32_t kMinimapTextTooNear = 425, kMinimapTextRange = 366, kMinimapTextNoTarget = 440;

void runFrameStep(void (*hook)()) {
    if (hook) hook();
}

void redrawFrameRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (graphicsLib) graphicsLib->addDirtyRect(x, y, w, h);
}

// The rectangle of four 16-bit constants (x, y, width, height).
void redrawLayoutRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (constants) redrawFrameRect(constant16(x), constant16(y), constant16(w), constant16(h));
}

// The waiting order mode is kept, so the player can try another spot at once. Marking the press as
// used stops a drag of the same press from moving the view.
void refuseMinimapCommand(int32_t text) {
    if (messageLines && strings) {
        // Without a constant the sound reads as -1. The range is tested before narrowing to 16
        // bits, since a cut value could name a different sound.
        const int32_t sound = constant32(kMinimapRefusalSound, -1);
        messageLines->show((*strings)[text], sound >= 0 && sound < kNoMessageSound ? uint16_t(sound) : kNoMessageSound,
                           true);
    }
    interf->minimapPressUsed = 1;
}

// Drops the waiting order mode, allows box selection again and lets the side panel be chosen anew
// for the selection.
void endMinimapCommand() {
    interf->orderMode = selection_objects::kNoOrderMode;
    interf->boxSelectEnabled = 1;
    if (selectionHooks.chooseSidePanel) selectionHooks.chooseSidePanel();
}

// Cells are stored in single bytes, so x and y must lie within 0..255. For orders to the ground
// the target is 0.
void setMinimapOrder(uint8_t code, int32_t x, int32_t y, uint16_t target, int32_t marker) {
    interf->pendingOrder.order = code;
    interf->pendingOrder.x = uint8_t(x);
    interf->pendingOrder.y = uint8_t(y);
    interf->pendingOrder.obj = target;
    interf->pendingOrder.path = kMinimapNoExtra;
    interf->pendingMarkerKind = marker;
}

void minimapGroundOrder(uint8_t code, int32_t x, int32_t y) {
    setMinimapOrder(code, x, y, 0, kMinimapMarkerGround);
    endMinimapCommand();
    interf->minimapPressUsed = 1;
}

// The minimap cell at pixel (px, py), held inside the minimap's image.
bool minimapCellAt(const cMinimap& m, int32_t px, int32_t py, int32_t& x, int32_t& y) {
    if (m.width() <= 0 || m.height() <= 0) return false;
    x = m.pixelToCellX(std::clamp(px, 0, m.width() - 1));
    y = m.pixelToCellY(std::clamp(py, 0, m.height() - 1));
    return true;
}

// `type` is written only on success. The id is checked before it indexes objectPool.
bool singleSelectedType(int32_t& type) {
    if (interf->selectionKind != SELKIND_SINGLE || !isObjectIdInRange(interf->selectionSingle)) return false;
    type = objectPool[interf->selectionSingle].tipo;
    return true;
}

bool singleArtillerySelected() {
    int32_t type = 0;
    return singleSelectedType(type) && (type == 18 || type == 42 || type == 43);
}

// At least one selected unit lies more than two cells from (x, y).
bool selectionFartherThanTwo(int32_t x, int32_t y) {
    const bool single = interf->selectionKind == SELKIND_SINGLE;
    const int32_t n = single ? 1 : std::clamp(interf->selectionCount, 0, kMaxSelection);
    for (int32_t i = 0; i < n; ++i) {
        const uint16_t id = single ? interf->selectionSingle : interf->selectionIds[i];
        if (!isObjectIdInRange(id)) continue;
        const tObject& o = objectPool[id];
        if (std::max(std::abs(o.xCel - x), std::abs(o.yCel - y)) > 2) return true;
    }
    return false;
}

// Lists the modes that need nothing but a cell; 0 means none of these. Modes 20 and 61 are absent
// because applyMinimapCommand attaches conditions to them.
uint8_t minimapGroundCode(int32_t mode) {
    switch (mode) {
        case 17: return kMinimapMove;
        case 21: return kMinimapPatrol;
        case 25: return kMinimapHarass;
        case 27: return kMinimapExitPoint;
        case 60: return kMinimapUnload;
        case 64: return kMinimapIcbm;
        case 99: return kMinimapFog;
        case 104: return kMinimapUnloadRb;
        case 105: return kMinimapTeleport;
        default: return 0;
    }
}

// The waiting command at cell (x, y).
void applyMinimapCommand(int32_t x, int32_t y) {
    const int32_t mode = interf->orderMode;
    const int32_t what = mouseState.minimapClass;
    const bool onObject = what == MINI_FRIEND || what == MINI_FOE;
    // Target handling has first say; only when it reports the press as not handled do the ground
    // orders get their turn.
    if (applyMinimapTarget(mode, what, mouseState.hitObject, x, y)) return;
    if (const uint8_t code = minimapGroundCode(mode)) return minimapGroundOrder(code, x, y);
    // A single selected unit of type 18, 42 or 43 gets no ground attack from the minimap; the
    // refusal text depends on whether the spot showed anything.
    if (mode == 20) {
        if (!singleArtillerySelected()) return minimapGroundOrder(kMinimapAttack, x, y);
        return refuseMinimapCommand(what == MINI_NOTHING ? kMinimapTextNoTarget : kMinimapTextRange);
    }
    if (mode == 61) {
        // A spot that is neither an object nor MINI_NOTHING is accepted at any distance. For the
        // others at least one selected unit must be more than two cells away.
        if (!onObject && what != MINI_NOTHING) return minimapGroundOrder(kMinimapAirstrike, x, y);
        if (selectionFartherThanTwo(x, y)) return minimapGroundOrder(kMinimapAirstrike, x, y);
        return refuseMinimapCommand(kMinimapTextTooNear);
    }
    refuseMinimapCommand(kMinimapTextNoTarget);
}

// The view's origin goes to the minimap point, the view frame centred on it.
void minimapViewJump(const cMinimap& m, int32_t cursorX, int32_t cursorY) {
    // A press already spent on a command, or a view still gliding, leaves the view alone.
    if (interf->minimapPressUsed != 0 || viewScroll().gliding()) return;
    // Half the frame is taken off to get its corner: with a frame 20 wide and the cursor at 50,
    // the left edge goes to 40. minimapCellAt then holds that corner inside the image.
    const int32_t px = cursorX - m.frameSize().w / 2;
    const int32_t py = cursorY - m.frameSize().h / 2;
    int32_t x = 0, y = 0;
    if (minimapCellAt(m, px, py, x, y)) viewScroll().setViewOrigin(x, y);
}

// With an order mode waiting, the press only cancels it; a second press is needed to move. The
// building test comes after that, so a selected building can still cancel a mode but gets no move
// order.
void minimapRightPress(int32_t x, int32_t y) {
    if (interf->selectionKind == SELKIND_NONE) return;
    int32_t type = 0;
    const bool single = singleSelectedType(type);
    if (single && !selection_objects::isOwn(objectPool[interf->selectionSingle])) return;
    if (interf->orderMode != int32_t(selection_objects::kNoOrderMode)) return endMinimapCommand();
    if (single && selection_objects::isBuildingLike(objectPool[interf->selectionSingle])) return;
    setMinimapOrder(kMinimapMove, x, y, 0, kMinimapMarkerGround);
}

int edgeHotspotFired() {
    if (mouseState.clickKind != CLICK_HOTSPOT) return -1;
    const int32_t h = mouseState.event.hotspot;
    return h >= 0 && h < kEdgeHotspots ? h : -1;
}

// While paused, the indicator flips every kPauseBlinkPeriod ticks. Otherwise the time is kept
// current and the indicator on, so the next pause begins lit and stays so for a full period.
void blinkPauseIndicator(int32_t now) {
    if (batInfo && batInfo->paused) {
        if (now - interf->pauseBlinkTime < kPauseBlinkPeriod) return;
        interf->pauseBlinkTime = now;
        interf->pauseBlinkOn = !interf->pauseBlinkOn;
        if (panelShownOrReturning()) redrawLayoutRect(92, 93, 94, 95);
    } else {
        interf->pauseBlinkTime = now;
        interf->pauseBlinkOn = 1;
    }
}

}  // namespace

void runMinimapInput(const cMinimap* m) {
    if (!interf) return;
    // Target and path are cleared on every pass, even without a click, so neither carries over
    // from an earlier order.
    interf->pendingOrder.obj = 0;
    interf->pendingOrder.path = kMinimapNoExtra;
    const int32_t kind = mouseState.clickKind;
    if (!m || (kind != CLICK_MINIMAP && kind != CLICK_MINIMAP_DRAG && kind != CLICK_MINIMAP_RIGHT)) return;
    int32_t px = 0, py = 0, x = 0, y = 0;
    minimapPixelUnderCursor(*m, px, py);
    if (!minimapCellAt(*m, px, py, x, y)) return;
    if (kind == CLICK_MINIMAP_RIGHT) return minimapRightPress(x, y);
    // Only a fresh press gives the waiting command. A drag goes on to the view jump, which
    // minimapPressUsed blocks if the press was already spent.
    if (kind == CLICK_MINIMAP && interf->orderMode != int32_t(selection_objects::kNoOrderMode) && !minimapCommandBlocked())
        return applyMinimapCommand(x, y);
    minimapViewJump(*m, px, py);
}

void runFrameButtonsTail(int32_t now) {
    if (messageLines) messageLines->update(now);
    runFrameStep(interfaceFrameHooks.layoutStatusBox);
    runFrameStep(interfaceFrameHooks.refreshMoneyDisplay);
    if (!interf) return;
    const int32_t overlay = interf->debugOverlayMode;
    // Both groups of overlay modes start at the same corner and differ only in size, taken from
    // constants 88 and 89 or 86 and 87.
    if (overlay == 1 || overlay == 7) redrawLayoutRect(84, 85, 88, 89);
    if (overlay == 4 || overlay == 5 || overlay == 6 || overlay == 8 || overlay == 9) redrawLayoutRect(84, 85, 86, 87);
    if (interf->boxArmed) runFrameStep(interfaceFrameHooks.redrawBoxOutline);
    blinkPauseIndicator(now);
    // The clock shares its rectangle with the pause indicator, so either one changing redraws
    // both.
    if (panelShownOrReturning() && battleClock && battleClock->changed()) redrawLayoutRect(92, 93, 94, 95);
}

void runInterfaceFrame() {
    // The speed is set before scrollView so that a changed setting already counts in this pass.
    if (interfaceFrameHooks.scrollSpeed) viewScroll().setSpeed(interfaceFrameHooks.scrollSpeed());
    viewScroll().scrollView(edgeHotspotFired());
    // Runs ahead of commandInput, so an order given on the minimap is already in pendingOrder when
    // that step comes in the same pass.
    runMinimapInput(battleMinimap());
    runSelectionFrame();
    // The markers age before the command step may add this frame's.
    if (orderEffects) orderEffects->update(battleTimer() ? int32_t(battleTimer()->getTicks()) : 0);
    runFrameStep(interfaceFrameHooks.commandInput);
    runFrameStep(interfaceFrameHooks.gameMenu);
    runFrameStep(interfaceFrameHooks.economyPanel);
    runFrameStep(interfaceFrameHooks.connectionPanel);
    runFrameStep(interfaceFrameHooks.messageBoxes);
    runHelpButton();
    runFrameStep(interfaceFrameHooks.frameButtons);
    runFrameButtonsTail(battleTimer() ? int32_t(battleTimer()->getTicks()) : 0);
    runFrameStep(interfaceFrameHooks.orderAcknowledgement);
}
