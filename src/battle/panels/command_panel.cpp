// The command buttons: each completed click becomes an order, an order mode,
// a refusal, a page change or a call into the page that owns the button.
// A target click of a waiting order mode goes to the map targeting.
#include "battle/panels/command_panel.h"

#include "battle/commands/bat_info.h"
#include "battle/input/command_orders.h"
#include "battle/panels/lab_panel.h"
#include "battle/panels/side_panel.h"
#include "battle/input/map_targeting.h"
#include "battle/input/mouse_input.h"
#include "battle/input/selection.h"
#include "battle/screen/message_lines.h"
#include "engine/input_lib.h"
#include "battle/commands/local_player.h"
#include "world/combat/ability_energy.h"
#include "world/economy/economy.h"
#include "world/works/market.h"
#include "world/economy/research_advice.h"
#include "world/economy/research_tree.h"
#include "world/intel/intelligence.h"
#include "world/orders/order_handlers.h"
#include "world/player_table.h"
#include "world/sight/lista.h"
#include "world/map/hero_records.h"

using namespace command_orders;

namespace {

// These numbers are entries of the game's text table, and refuse() takes them as they are; the
// other refusal numbers in this file stand directly at their buttons.
constexpr int32_t kTextNoEnergy = 362;
constexpr int32_t kMaxMines = 100, kUnitLimit = 150, kQueueLimit = 6;
constexpr size_t kTeleportCostOffset = 616;

// --- what the selection holds ---

int32_t energy(const tObject& o) { return o.sp >> 16; }
// In the same whole units as energy(), which drops the lower 16 bits of sp: an sp of 0x0064FFFF
// reads as 100, just as 0x00640000 does.
int32_t capacity(const tObject& o) { return abilityCapacity(o); }
bool isFull(const tObject& o) { return energy(o) == capacity(o); }
bool isActive(const tObject& o) { return o.get<uint8_t>(OFS_ONE_SHOT) != 0; }
// An id out of range reads as charge 0 instead of indexing outside objectPool.
int32_t charge(uint16_t id, size_t offset) { return isObjectIdInRange(id) ? objectPool[id].get<int32_t>(offset) : 0; }

// One passing unit is enough, so a button opens when part of a mixed selection can use it. An
// empty selection gives false, which sends the callers to their refusal text.
template <class Test>
bool any(Test test) {
    uint16_t ids[kMaxSelection];
    const int32_t n = selected(ids);
    for (int32_t i = 0; i < n; ++i)
        if (test(objectPool[ids[i]])) return true;
    return false;
}

// The final n > 0 keeps an empty selection from passing because nothing failed. Without it
// timedAbility would answer an empty selection with the busy text.
template <class Test>
bool every(Test test) {
    uint16_t ids[kMaxSelection];
    const int32_t n = selected(ids);
    for (int32_t i = 0; i < n; ++i)
        if (!test(objectPool[ids[i]])) return false;
    return n > 0;
}

bool sabotageReady(const tObject& o) { return o.get<int32_t>(OFS_SABOTAGE_CHARGE) >= kFull; }
// The cost belongs to the unit's type, so in a mixed selection each unit is measured against its
// own price.
bool canDominate(const tObject& o) { return energy(o) >= typeOf(o).dominationCost(); }
bool canIncubate(const tObject& o) { return energy(o) >= typeOf(o).incubationCost(); }
bool canNova(const tObject& o) { return energy(o) >= typeOf(o).novaCost(); }
// The teleport cost is 16 bits; the two bytes after it hold another value.
bool canTeleport(const tObject& o) { return energy(o) >= typeOf(o).u16At(kTeleportCostOffset); }
// The division drops the remainder: a capacity of 95 asks for 9 energy, and one below 10 asks for
// 0.
bool napalmReady(const tObject& o) { return energy(o) >= capacity(o) / 10; }
bool damaged(const tObject& o) { return o.hp < maxHpOf(o); }

bool carriesResources(const tObject& o) {
    // The type test has to come first. For these two types the bytes from OFS_UNIT_KIND are three
    // 32-bit amounts, while unloadSlot reads 16-bit object numbers from the same place for other
    // types.
    if (o.tipo != 1 && o.tipo != 31) return false;
    for (size_t k = 0; k < 3; ++k)
        if (o.get<int32_t>(OFS_UNIT_KIND + 4 * k) != 0) return true;
    return false;
}

// --- unit commands and order modes ---

bool isPlainOrderMode(int32_t id) {
    // These button ids double as order mode numbers: unitCommand passes them to enterOrderMode
    // unchanged and without any readiness test.
    switch (id) {
        case 17: case 20: case 21: case 24: case 25: case 27: case 29: case 30: case 47: case 59: case 60:
        case 94: case 101: case 103: case 104: case 125: case 126: case 137: return true;
        default: return false;
    }
}

// 0 means "not an immediate order", and unitCommand relies on that by testing the code as a
// condition. An order whose code is 0 could not be listed here.
uint8_t immediateCode(int32_t id) {
    switch (id) {
        case 18: return ORDEM_GUARD;
        case 19: return ORDEM_HOLD_POS;
        case 22: return ORDEM_SCATTER;
        case 23: return ORDEM_RETREAT;
        case 26: return ORDEM_SCOUT;
        case 111: return ORDEM_DEMOLISH_RB;
        case 154: return ORDEM_CANCEL_ESPIONAGE;
        default: return 0;
    }
}

// The readiness test has already run when this is called; the mode number and the refusal text are
// the two possible outcomes of the same click.
void modeWhen(bool ready, int32_t mode, int32_t text) {
    if (ready) enterOrderMode(mode);
    else refuse(text);
}

// The result says whether the id belongs to this group, not whether an order was given. A refused
// click also returns true, so commandButton does not offer it to the later groups. The other
// command functions follow the same rule.
bool unitCommand(int32_t id) {
    if (isPlainOrderMode(id)) return enterOrderMode(id), true;
    if (const uint8_t code = immediateCode(id)) return giveImmediate(code), true;
    // The missile, hologram and clone buttons below read the charge of this one object. The other
    // conditional buttons of this function look through the whole selection.
    const uint16_t first = firstSelected();
    switch (id) {
        case 48: case 102:
            if (any(carriesResources)) giveImmediate(ORDEM_RETURN);
            else refuse(408);
            return true;
        case 49: modeWhen(any(sabotageReady), 49, 410); return true;
        case 61:
            // A unit counts when its charge is exactly full and it is not already on an airstrike.
            // The mask drops the top bit of the order byte, so the comparison sees the bare order
            // code.
            modeWhen(any([](const tObject& o) {
                         return o.get<int32_t>(OFS_STRIKE_CHARGE) == kFull && (o.order.order & 0x7F) != ORDEM_AIRSTRIKE;
                     }), 61, 424);
            return true;
        case 64: modeWhen(charge(first, OFS_MISSILE_CHARGE) >= kFull, 64, 373); return true;
        case 112: modeWhen(charge(first, OFS_HOLOGRAM_CHARGE) >= kFull, 112, 379); return true;
        case 113: modeWhen(charge(first, OFS_CLONE_CHARGE) >= kFull, 113, 376); return true;
        case 128: enterOrderMode(128, 17); return true;
        case 139: case 155: case 158: leaveOrderMode(); chooseForSelection(); return true;
        default: return false;
    }
}

// --- special abilities ---

// On when any unit has at least capacity / divisor; the off button just switches off.
void switchWhen(uint8_t code, bool on, int32_t divisor) {
    if (!on) return giveSwitch(code, false);
    // With divisor 100 a capacity of 250 asks for 2 energy, and a capacity below 100 asks for 0.
    // One unit that has enough lets the whole switch through.
    if (any([divisor](const tObject& o) { return energy(o) >= capacity(o) / divisor; })) giveSwitch(code, true);
    else refuse(kTextNoEnergy);
}

// Refused with `busyText` while every unit already runs it; else given when any unit may.
template <class Ready>
void timedAbility(uint8_t code, int32_t busyText, Ready ready) {
    // The busy test comes before the energy test, so a selection that is already running the
    // ability hears that and not a complaint about energy. One idle unit is enough to move on to
    // the second test.
    if (every(isActive)) return refuse(busyText);
    if (any(ready)) giveImmediate(code);
    else refuse(kTextNoEnergy);
}

// A hero sees as far as its own record says, not its type.
bool seesTargetAround(const tObject& o) {
    // Without the sight lists no target is reported, so the camouflage button is then decided by
    // energy alone.
    if (!lista) return false;
    // The id is the distance from the start of objectPool, so `o` must refer to the pool entry
    // itself. any() and every() pass such references; a copied tObject would give a meaningless
    // id.
    const int32_t id = int32_t(&o - objectPool);
    const int32_t sight = isHero(o) ? heroSight(o.variant) : typeOf(o).sight;
    return lista->findTargetAround(uint16_t(id), sight) != 0;
}

bool abilityCommand(int32_t id) {
    switch (id) {
        // In these pairs the id in the `id ==` test switches on and its partner switches off: 50
        // on, 51 off. Switching off skips the energy test in switchWhen.
        case 50: case 51: switchWhen(ORDEM_NITRO, id == 50, 100); return true;
        case 62: case 63: switchWhen(ORDEM_STEALTH, id == 62, 100); return true;
        case 106: case 107: switchWhen(ORDEM_SHIELD, id == 106, 100); return true;
        case 91: case 92:
            // Camouflage is refused when all selected units have a target around them; a single
            // unit without one sends the click on to the energy test. Button 92 switches off and
            // skips the target search.
            if (id == 91 && every(seesTargetAround)) refuse(426);
            else switchWhen(ORDEM_CAMOUFLAGE, id == 91, 100);
            return true;
        case 109: case 110:
            // Repair asks for damage, not energy: one unit below its maximum hit points is enough
            // to switch it on.
            if (id == 110) giveSwitch(ORDEM_REPAIR_RB, false);
            else if (any(damaged)) giveSwitch(ORDEM_REPAIR_RB, true);
            else refuse(387);
            return true;
        case 52: modeWhen(any(canDominate), 52, kTextNoEnergy); return true;
        case 53: modeWhen(any(canIncubate), 53, kTextNoEnergy); return true;
        case 105: modeWhen(any(canTeleport), 105, kTextNoEnergy); return true;
        // These three modes want a unit at full energy, unlike domination, incubation and teleport
        // above, which compare with a cost of the type.
        case 55: modeWhen(any(isFull), 55, 420); return true;
        case 99: modeWhen(any(isFull), 99, 429); return true;
        case 100: modeWhen(any(isFull), 100, kTextNoEnergy); return true;
        case 93:
            if (any(canNova)) giveImmediate(ORDEM_NOVA);
            else refuse(kTextNoEnergy);
            return true;
        // Both ids of each pair from here on do the same thing; unlike the switches above, there
        // is no off button among them.
        case 54: case 138: timedAbility(ORDEM_FAST_REPEAT, 419, isFull); return true;
        case 56: case 127: timedAbility(ORDEM_NAPALM, 418, napalmReady); return true;
        case 57: case 58: timedAbility(ORDEM_INVULNERABILITY, 472, isFull); return true;
        case 95: case 97: timedAbility(ORDEM_QUAD_DAMAGE, 428, isFull); return true;
        case 98: case 108:
            // Amplify is measured by a charge counter of its own, so the unit's energy plays no
            // part, although a refusal still uses the energy text.
            timedAbility(ORDEM_AMPLIFY, 431, [](const tObject& o) { return o.get<int32_t>(OFS_AMPLIFY_CHARGE) >= kFull; });
            return true;
        default: return false;
    }
}

// --- build menus ---

struct tBuildButton {
    // The button id is also the order mode that startPlacing enters. `type` is the object type
    // whose price and count are tested and which is then placed.
    int16_t id, type, limitText;  // limitText: refused while one stands (0 none)
};
// Row {42, 19, 389} reads: button 42 places type 19 and is refused with text 389 while the player
// already has one. buildCommand takes the first row with a matching id, so an id must appear once.
constexpr tBuildButton kBuildButtons[] = {
    {34, 12, 388}, {35, 15, 0}, {36, 16, 0}, {37, 17, 0}, {38, 13, 0}, {39, 14, 0}, {40, 18, 0},
    {41, 20, 0},   {42, 19, 389}, {43, 21, 390}, {44, 22, 0}, {45, 23, 0}, {46, 24, 0}, {79, 36, 391},
    {80, 39, 0},   {81, 40, 0}, {82, 41, 0}, {83, 37, 0}, {84, 38, 0}, {85, 42, 0}, {86, 45, 0},
    {87, 44, 392}, {88, 46, 393}, {89, 47, 0}, {90, 48, 0}, {96, 43, 0},
};

// Missing player data counts as no mines, so the mine limit does not block then.
int32_t minesLaid() {
    const tPlayerState* s = players ? players->state(localPlayerIndex()) : nullptr;
    return s ? s->mines : 0;
}

void startPlacing(int32_t mode, int32_t type) {
    // The type is stored before the mode is entered, so the mode never starts with the type of an
    // earlier button. `interf` is used unchecked here and in the functions below because
    // handleCommandPanel has already tested it.
    interf->buildType = type;
    enterOrderMode(mode);
}

bool buildCommand(int32_t id) {
    if (id == 33 || id == 156) {
        // Both mine buttons share one limit: with 99 laid another placement may start, with 100 it
        // is refused. There is no price test on this path.
        if (minesLaid() >= kMaxMines) refuse(id == 33 ? 403 : 476);
        else startPlacing(id, id == 33 ? 79 : 205);
        return true;
    }
    for (const tBuildButton& b : kBuildButtons) {
        if (b.id != id) continue;
        // The limit is tested before the price, so a player who has the building and too few
        // credits hears about the limit. A price equal to the credits passes.
        if (b.limitText && players && players->statistic(STAT_TOTAL, b.type, localPlayerIndex()) > 0) refuse(b.limitText);
        else if (typeInfoOrEmpty(b.type).price > credits(localPlayerIndex())) refuse(394);
        else startPlacing(id, b.type);
        return true;
    }
    return false;
}

// --- factories, queues and cargo of the first selected object ---

bool productionCommand(int32_t id) {
    const int32_t type = productionTypeForButton(id);
    // Type 0 means "not a production button", except for button 66, which goes on with type 0 as
    // its product.
    if (type == 0 && id != 66) return false;
    const uint16_t factory = firstSelected();
    if (!factory) return true;
    const tObject& f = objectPool[factory];
    // A queue of 5 takes one more, a queue of 6 is full. The price is held against the credits of
    // the factory's owner. The order keeps the position and marker of the pending order and puts
    // the product type in the object field.
    if (f.get<uint8_t>(OFS_PROD_COUNT) >= kQueueLimit) refuse(370);
    else if (typeInfoOrEmpty(type).price > credits(f.player)) refuse(361);
    else setOrder(ORDEM_MAKE | ORDER_QUEUE_BEHIND, interf->pendingOrder.x, interf->pendingOrder.y, uint16_t(type),
                  kNoPath, interf->pendingMarkerKind);
    return true;
}

void queueOrder(uint8_t code, int32_t slot) {
    // The slot is written after giveImmediate, so it is what the pending order finally holds in
    // its object field. Turning the two lines round would let the call overwrite it.
    giveImmediate(uint8_t(code | ORDER_QUEUE_BEHIND));
    interf->pendingOrder.obj = uint16_t(slot);
}

void unloadSlot(const tObject& o, int32_t slot) {
    // Types 1 and 31 have no cargo slots: the bytes the slot would be read from hold their
    // resource amounts. They get the flag order and the slot is ignored.
    if (o.tipo == 1 || o.tipo == 31) return giveImmediate(ORDEM_RELEASE_FLAG);
    const uint8_t code = typeOf(o).side ? ORDEM_UNLOAD_RB : ORDEM_UNLOAD;
    const bool unloading = (o.order.order & 0x7F) == code;
    // The first click replaces the current order. A click while the unit is already unloading is
    // queued behind, so several slots can be clicked in a row.
    giveImmediate(uint8_t(unloading ? code | ORDER_QUEUE_BEHIND : code));
    // Slots are 16-bit values side by side, so slot 3 lies 6 bytes after the start. The order
    // carries the value found there, not the slot number.
    interf->pendingOrder.obj = o.get<uint16_t>(OFS_UNIT_KIND + 2 * size_t(slot));
}

bool queueCommand(int32_t id) {
    const uint16_t first = firstSelected();
    const bool queueButton = (id >= 159 && id <= 170) || (id >= 392 && id <= 397) || (id >= 426 && id <= 431);
    if (!queueButton) return false;
    if (!first) return true;
    const tObject& o = objectPool[first];
    // The slot is the distance from the first id of the range: button 161 cancels slot 2. On a
    // frozen building the cancel buttons do nothing, yet the click still counts as handled.
    if (id >= 159 && id <= 164 && o.freeze == 0) queueOrder(ORDEM_CANCEL_MAKE, id - 159);
    if (id >= 392 && id <= 397 && o.freeze == 0) queueOrder(ORDEM_CANCEL_REPAIR_RB, id - 392);
    // Virus cancelling looks at its own pending flag instead of the freeze.
    if (id >= 426 && id <= 431 && o.get<uint8_t>(OFS_VIRUS_PENDING) == 0) queueOrder(ORDEM_CANCEL_VIRUS, id - 426);
    if (id >= 165 && id <= 170) unloadSlot(o, id - 165);
    return true;
}

// --- laboratory ---

// The research in a visible row of the lab's list; -1 for none.
int32_t labRowResearch(uint16_t lab, int32_t row) {
    const int32_t kind = labKindOf(lab);
    // The visible row is added to the scroll position: row 2 of a list scrolled by 5 is entry 7. A
    // negative kind means the object is no laboratory.
    return labPanel && kind >= 0 ? labPanel->entry(kind, labPanel->listScroll(kind) + row) : -1;
}

// The list's scrolling, the remembered upgrade page and the unit-kind filter
// with its list; the page itself was requested by the caller.
void labListControl(int32_t id, uint16_t lab) {
    const int32_t kind = labKindOf(lab);
    if (!labPanel || kind < 0) return;
    if (id == kLabScrollUp) labPanel->scrollListUp(kind);
    else if (id == kLabScrollDown) labPanel->scrollListDown(kind);
    else if (id == kLabScrollBar) labPanel->dragListThumb(kind, mouseState.event.yPercent, mouseState.event.dy);
    else if (id >= 432 && id <= 439) labPanel->setUpgradePage(9 + (id - 432) % 4);
    else if (id >= 440 && id <= 490) {
        // The unit type must be set first because the next line reads it back to build the list.
        // Button 440 keeps the laboratory's own kind, 441 to 466 build the list of kind 0 and 467
        // to 490 that of kind 1.
        labPanel->setListUnitType(cLabPanel::commandUnitKind(id));
        labPanel->buildResearchList(labPanel->listUnitType(), id == 440 ? kind : id <= 466 ? 0 : 1);
    }
}

void labRow(uint16_t lab, int32_t row) {
    const int32_t research = labRowResearch(lab, row);
    // Both the -1 of an empty row and entry 0 are ignored, so a click beside the list gives no
    // order.
    if (research <= 0) return;
    // Completion is looked up for the laboratory's techOwner, which is a separate field from its
    // player.
    if (researchTree && researchTree->isCompleted(research, objectPool[lab].techOwner)) return;
    giveImmediate(ORDEM_RESEARCH);
    interf->pendingOrder.obj = uint16_t(research);
}

bool labCommand(int32_t id) {
    const bool labButton = (id >= 319 && id <= 327) || (id >= 432 && id <= 495);
    if (!labButton) return false;
    const uint16_t lab = firstSelected();
    if (!lab) return true;
    const tObject& o = objectPool[lab];
    if (id >= 319 && id <= 323) labRow(lab, id - 319);
    else if (id == 327) giveImmediate(ORDEM_STOP_RESEARCH);
    else if (id >= 432 && id <= 439) requestPanel(9 + (id - 432) % 4);
    else if (id == 495) requestPanel(8);
    else if (id == 440) requestPanel(14);
    else if (id >= 441 && id <= 490) requestPanel(13);
    else if (id == 491 || id == 493) {
        // The research is picked at the moment of the click, for the owner and side of this
        // laboratory, and travels in the object field. This writes the whole pending order at
        // once, while the off buttons go through giveSwitch.
        interf->pendingOrder = tOrder{ORDEM_AUTO_RESEARCH, 1, 0, uint16_t(bestResearch(o.player, typeOf(o).side)), kNoPath};
    } else if (id == 492 || id == 494) {
        giveSwitch(ORDEM_AUTO_RESEARCH, false);
    }
    // A second, separate test, because buttons 432 to 490 do two things: the chain above requests
    // the page and this call sets up what the page shows.
    if ((id >= 324 && id <= 326) || (id >= 432 && id <= 490)) labListControl(id, lab);
    return true;
}

// --- market and espionage ---

int32_t spyCost(int32_t op) { return intelligence && op >= 0 && op < kSpyOps ? intelligence->tuning().opCost[size_t(op)] : 0; }

void spyMode(int32_t id) { enterOrderMode(id, 20); }

void virusOperation(int32_t id, const tObject& centre) {
    // Operations 146 to 151 are paid in finished viruses: the cost table entry, 6 to 11 after
    // subtracting 140, is compared with the centre's ready count and not with credits. The refusal
    // carries the centre's object number, so `centre` must be a pool entry.
    if (centre.get<uint8_t>(OFS_VIRUS_READY) < spyCost(id - 140)) showCommandRefusal(239, uint16_t(&centre - objectPool));
    else spyMode(id);
}

void makeVirus(const tObject& centre) {
    // Viruses still in the queue count too: with a limit of 5, 3 ready and 2 queued are refused.
    const int32_t held = centre.get<uint8_t>(OFS_VIRUS_READY) + centre.get<uint8_t>(OFS_VIRUS_QUEUED);
    if (held >= typeOf(centre).virusLimit()) refuse(238);
    else if (intelligence && intelligence->tuning().virusPrice > credits(centre.player)) refuse(361);
    else giveImmediate(ORDEM_MAKE_VIRUS | ORDER_QUEUE_BEHIND);
}

void stealRow(const tObject& centre, int32_t row) {
    if (!intelligence) return;
    const int32_t side = typeOf(centre).side;
    giveImmediate(ORDEM_SPY_RESEARCH_STEAL);
    // The row is relative to the scroll position kept for this side. The entry is written after
    // giveImmediate, as in queueOrder.
    interf->pendingOrder.obj = uint16_t(intelligence->stealEntry(centre.player, side, intelligence->stealScroll(side) + row));
}

bool marketCommand(int32_t id) {
    if (id < 129 || id > 136) return false;
    const int32_t local = localPlayerIndex();
    // Buttons 129 to 136 are offers 0 to 7. Price comes before the unit limit, and at exactly 150
    // units the purchase is refused.
    if (market && market->offerPrice(id - 129) > credits(local)) refuse(361);
    else if (unitCountForLimit(local) >= kUnitLimit) refuse(441);
    else if (market) market->buyOfferCommand(id);
    return true;
}

bool spyCommand(int32_t id) {
    const bool spyButton = (id >= 140 && id <= 152) || (id >= 367 && id <= 374);
    if (!spyButton) return false;
    const uint16_t first = firstSelected();
    if (!first) return true;
    const tObject& c = objectPool[first];
    const int32_t local = localPlayerIndex(), side = typeOf(c).side;
    int32_t x = 0, y = 0;
    cursorCell(x, y);
    if (id >= 140 && id <= 144) {
        // Operations 140 to 144 cost credits, taken from entries 0 to 4 of the same table that
        // virusOperation reads as viruses.
        if (spyCost(id - 140) > credits(local)) refuse(361);
        else spyMode(id);
    } else if (id == 145) {
        if (intelligence) intelligence->issueSpyCommand(145, first, 0, x, y);
    } else if (id >= 146 && id <= 150) {
        virusOperation(id, c);
    } else if (id == 151) {
        // A negative answer means there is no hostile missile to act on; the virus cost is looked
        // at after that.
        if (!intelligence || intelligence->hostileMissile(local) < 0) refuse(234);
        else virusOperation(id, c);
    } else if (id == 152) {
        makeVirus(c);
    } else if (id >= 367 && id <= 371) {
        stealRow(c, id - 367);
    } else if (intelligence && id == 372) {
        intelligence->scrollStealListUp(side);
    } else if (intelligence && id == 373) {
        intelligence->scrollStealListDown(local, side);
    } else if (intelligence && id == 374) {
        intelligence->dragStealListThumb(local, side, mouseState.event.yPercent);
    }
    return true;
}

// --- side panel and unit panel ---

void unitPanel(int32_t id) {
    // The unit panel is reached through an optional link; without it the click is still handled
    // but has no effect there.
    if (commandLinks.unitPanelControl) commandLinks.unitPanelControl(id);
}

bool panelCommand(int32_t id) {
    switch (id) {
        case 28: requestPanel(6); unitPanel(id); return true;
        case 31: case 77: requestPanel(2); return true;
        case 32: case 78: requestPanel(3); return true;
        case 349: enterOrderMode(349, 7); markConstRect(40, 41); return true;
        // The unit panel handles the button before the page is chosen again, so the choice is made
        // with the panel's change in place.
        case 350: unitPanel(id); chooseForSelection(); return true;
        case 351: chooseForSelection(); markConstRect(40, 41); return true;
        case 352: leaveOrderMode(); requestPanel(6); markConstRect(40, 41); return true;
        default: break;
    }
    const bool unitPanelButton = (id >= 312 && id <= 317) || (id >= 342 && id <= 348) || (id >= 407 && id <= 410);
    if (unitPanelButton) unitPanel(id);
    return unitPanelButton;
}

void commandButton(int32_t id) {
    if (id < 17 || id > 495) return;
    // The groups are asked in turn and the first that claims the id ends the chain. An id listed
    // in two groups would reach just the earlier one, so a new button belongs in exactly one.
    // panelCommand comes last and its result is not needed.
    if (unitCommand(id) || abilityCommand(id) || buildCommand(id) || productionCommand(id) || queueCommand(id)) return;
    if (labCommand(id) || marketCommand(id) || spyCommand(id)) return;
    panelCommand(id);
}

// A greyed button fires nothing: a click that completes on it says on the
// message line what it waits for, with the refusal's click.
void sayWhyGreyed() {
    // This requires the left button to have been released over a hotspot in this frame, so holding
    // the button or merely pointing gives no message.
    if (mouseState.hitKind != HIT_HOTSPOT || mouseState.input.left != BUTTON_RELEASED) return;
    const char* reason = greyedCommandReason(mouseState.hotspotUnder);
    if (!reason || !messageLines) return;
    messageLines->show(reason, kNoMessageSound, true);
    playRefusalClick();
}

}  // namespace

// A finished click goes either to the button chain or to the map targeting. A click on a greyed
// button arrives as CLICK_NONE, which is why that case looks for a reason to show. The interface
// test here covers the unchecked uses of `interf` in the functions above.
void handleCommandPanel() {
    if (!interf) return;
    switch (mouseState.clickKind) {
        case CLICK_HOTSPOT: return commandButton(mouseState.event.hotspot);
        case CLICK_GROUND: case CLICK_OBJECT: case CLICK_GHOST: case CLICK_WAYPOINT:
            return handleTargetClick(mouseState.clickKind);
        case CLICK_NONE: return sayWhyGreyed();
        default: return;
    }
}
