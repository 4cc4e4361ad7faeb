// The diplomacy page: who is listed, the choice of a player, the stance and
// tribute buttons and the texts about the chosen player.
#include "battle/panels/diplomacy_panel.h"

#include <cstdio>
#include <cstring>

#include "base/byte_codec.h"
#include "base/string_table.h"
#include "battle/commands/bat_info.h"
#include "battle/commands/command_messages.h"
#include "battle/input/command_orders.h"
#include "battle/commands/system_command_road.h"
#include "battle/input/hotspot_groups.h"
#include "battle/input/interface_modes.h"
#include "battle/screen/interface_sound.h"
#include "engine/hotspot_lib.h"
#include "world/economy/economy.h"
#include "world/player_table.h"

cDiplomacyPanel* diplomacyPanel = nullptr;

namespace {

constexpr int32_t kDiploTextLocked = 442, kDiploTextNoCredits = 361;
// The texts for the relations follow each other from this number on; placeScale adds the relation
// to it.
constexpr int32_t kDiploTextEnemy = 286, kDiploTextAllied = 289;
constexpr int32_t kDiploTextSide0 = 76, kDiploTextSide1 = 77;
constexpr int32_t kDiploTributeSoundEntry = 238;
// Derived from the row hotspots, so the list can never hold more players than there are rows to
// show them.
constexpr int kDiploMaxRows = DIPLO_LAST_ROW - DIPLO_FIRST_ROW + 1;

const char* diploText(int32_t n) { return strings ? (*strings)[n] : ""; }

void diploRefuse(int32_t text) { showCommandRefusal(text, 0); }
int32_t diploCredits(int32_t player) { return economy ? economy->available(player) : 0; }
void diploTributeSound() { playInterfaceSound(interfaceSoundOf(kDiploTributeSoundEntry)); }

// A name field of a player record is not always terminated.
void diploName(char (&out)[32], const char (&field)[32]) { std::snprintf(out, sizeof out, "%.*s", 31, field); }

// Names both the local player and the controller at this machine, since a player can be shared by
// two.
uint8_t diploSenderByte() { return players ? senderByteOf(players->localPlayer(), players->localController()) : 0; }

// Stance and tribute: {code, player, sender, uint16 value}.
void diploSend(uint8_t code, int32_t player, int32_t value) {
    if (!interf) return;
    uint8_t cmd[5] = {code, uint8_t(player), diploSenderByte(), 0, 0};
    // The value goes out as 16 bits, low byte first: a tribute of 500 becomes F4 01. Anything
    // above 65535 would lose its upper bits.
    storeLe<uint16_t>(cmd + 3, uint16_t(value));
    placeSystemCommand(cmd, sizeof cmd);
}

}  // namespace

bool cDiplomacyPanel::hasHotspot(int32_t n) const {
    // A true result also means that hotspotLib exists, and the callers below dereference it on the
    // strength of that.
    return useHotspots_ && hotspotLib && n >= 0 && n < hotspotLib->count();
}

bool cDiplomacyPanel::qualifies(int32_t p) const {
    // The row test comes first because the lines below use the player's record without a null
    // check.
    if (!players || !players->hasRow(p) || isLocalPlayer(p)) return false;
    const tPlayerInfo* info = players->info(p);
    return players->kind(p) != PLKIND_NONE && players->battleStatus(p) == PLSTATUS_PLAYING && !info->hidden;
}

void cDiplomacyPanel::buildList() {
    // Players are listed in the order of their numbers. update() only removes entries, so a player
    // who does not qualify here is not added before the next init().
    listedCount_ = 0;
    for (int32_t p = 0; players && p < players->count() && p < 8 && listedCount_ < kDiploMaxRows; ++p)
        if (qualifies(p)) listed_[listedCount_++] = uint8_t(p);
}

void cDiplomacyPanel::init() {
    // Assigning a fresh panel resets all fields, so the services and the hotspot switch are saved
    // around it. Without that the panel would fall back to its defaults.
    const tDiplomacyServices services = services_;
    const bool useHotspots = useHotspots_;
    *this = cDiplomacyPanel();
    services_ = services;
    useHotspots_ = useHotspots;
    markRowSelected(0);
    buildList();
    // -1 stands for nobody chosen, and the functions below test it before they use the number.
    // Texts and scale come after this line because they describe the chosen player.
    chosen_ = listedCount_ > 0 ? listed_[0] : -1;
    placeScale();
    refreshTexts();
    refreshNames();
    if (listedCount_ == 0 && hasHotspot(DIPLO_TAB)) disableHotspot(*hotspotLib, DIPLO_TAB);
}

void cDiplomacyPanel::refreshNames() {
    if (!useHotspots_ || !hotspotLib || !players) return;
    for (int k = 0; k < listedCount_; ++k) {
        const tPlayerInfo* info = players->info(listed_[k]);
        if (!info || !hasHotspot(DIPLO_FIRST_ROW + k)) continue;
        char text[72];
        // A shared player shows both names with the byte 2 between them. The limit of 32
        // characters keeps an unterminated field from being read past its end, and 32 + 1 + 32 + 1
        // = 66 bytes fit the buffer.
        if (info->shared) std::snprintf(text, sizeof text, "%.32s%c%.32s", info->name, 2, info->secondName);
        else std::snprintf(text, sizeof text, "%.32s", info->name);
        hotspotLib->setText(DIPLO_FIRST_ROW + k, text);
    }
}

void cDiplomacyPanel::markRowSelected(int32_t row) const {
    if (!hasHotspot(DIPLO_FIRST_ROW + row)) return;
    // The group is deselected first, so the state set on the next line is the one that remains.
    hotspotLib->deselectGroup(DIPLO_FIRST_ROW + row);
    hotspotLib->hotspot(DIPLO_FIRST_ROW + row).state = HOT_DOWN;
    hotspotLib->markDirty(DIPLO_FIRST_ROW + row);
}

void cDiplomacyPanel::update() {
    const int32_t before = listedCount_;
    // The list is closed up in place, which works because `kept` never runs ahead of `k`. `row`
    // follows the chosen player: with row 2 chosen and the player of row 1 gone, the same player
    // is now in row 1.
    int32_t kept = 0, row = row_;
    bool chosenGone = false;
    for (int k = 0; k < listedCount_; ++k) {
        if (qualifies(listed_[k])) {
            listed_[kept++] = listed_[k];
            continue;
        }
        if (k == row_) chosenGone = true;
        else if (k < row_) --row;
    }
    listedCount_ = kept;
    if (kept == before) return;
    // When the chosen player is the one who left, the choice falls back to the first row.
    row_ = chosenGone || row < 0 || row >= kept ? 0 : row;
    chosen_ = kept > 0 ? listed_[row_] : -1;
    markRowSelected(row_);
    refreshTexts();
    placeScale();
    refreshNames();
    // With nobody left the page has no purpose: the interface leaves it if it is open, and its tab
    // is disabled.
    if (kept > 0) return;
    if (interf && interf->interfaceMode == IMODE_DIPLOMACY) returnToNormalMode();
    if (hasHotspot(DIPLO_TAB)) disableHotspot(*hotspotLib, DIPLO_TAB);
}

void cDiplomacyPanel::choose(int32_t row) {
    if (row < 0 || row >= listedCount_) return;
    // The old row must be marked before row_ changes, since its number is lost afterwards.
    if (hasHotspot(DIPLO_FIRST_ROW + row_)) hotspotLib->markDirty(DIPLO_FIRST_ROW + row_);
    markRowSelected(row);
    row_ = row;
    chosen_ = listed_[row];
    placeScale();
    refreshTexts();
}

void cDiplomacyPanel::refuse(int32_t text) const { (services_.refuse ? services_.refuse : diploRefuse)(text); }

void cDiplomacyPanel::askStance(int32_t stance) {
    if (chosen_ < 0 || !players) return;
    const tPlayerState* own = players->state(players->localPlayer());
    if (own && own->diplomacyLocked) {
        refuse(kDiploTextLocked);
        return;
    }
    // The first argument is the player the stance is about, the second the one who holds it, so
    // this is the local player's stance towards the chosen one. Asking for the stance already held
    // sends no command.
    if (players->stance(chosen_, players->localPlayer()) == stance) return;
    // The panel's own ourStance_ stays as it is; handleInput notices the change once the player
    // table holds the new stance.
    diploSend(CMD_STANCE, chosen_, stance);
}

void cDiplomacyPanel::giveTribute() {
    if (chosen_ < 0 || !players) return;
    const int32_t have = (services_.credits ? services_.credits : diploCredits)(players->localPlayer());
    // Exactly enough credits pass. Nothing is deducted here: the command carries the amount, and
    // the sound is played as soon as it has been placed.
    if (have < tribute_) {
        refuse(kDiploTextNoCredits);
        return;
    }
    diploSend(CMD_TRIBUTE, chosen_, tribute_);
    (services_.tributeSound ? services_.tributeSound : diploTributeSound)();
}

void cDiplomacyPanel::handleInput(int32_t fired) {
    // The stances shown last are kept here and compared with the player table, so the scale is
    // placed again only after a change by either side.
    const int32_t their = theirStance_, our = ourStance_;
    refreshTexts();
    if (chosen_ >= 0 && players &&
        (players->stance(players->localPlayer(), chosen_) != their || players->stance(chosen_, players->localPlayer()) != our))
        placeScale();
    if (fired >= DIPLO_FIRST_ROW && fired <= DIPLO_LAST_ROW) {
        choose(fired - DIPLO_FIRST_ROW);
        return;
    }
    switch (fired) {
    case DIPLO_ALLY: askStance(STATUS_ALLY); break;
    case DIPLO_NEUTRAL: askStance(STATUS_NEUTRAL); break;
    case DIPLO_ENEMY: askStance(STATUS_ENEMY); break;
    case DIPLO_TRIBUTE_UP:
        // The limit is tested before the step is added, so the amount stops exactly at the maximum
        // as long as start, limits and step share one grid.
        if (tribute_ < kDiplomacyMaxTribute) tribute_ += kDiplomacyTributeStep;
        redrawTexts();
        break;
    case DIPLO_TRIBUTE_DOWN:
        if (tribute_ > kDiplomacyMinTribute) tribute_ -= kDiplomacyTributeStep;
        redrawTexts();
        break;
    case DIPLO_GIVE: giveTribute(); break;
    default: break;
    }
}

void cDiplomacyPanel::placeScale() {
    if (chosen_ < 0 || !players) {
        theirStance_ = ourStance_ = relation_ = STATUS_NEUTRAL;
        relationText_[0] = 0;
        return;
    }
    const int32_t local = players->localPlayer();
    theirStance_ = players->stance(local, chosen_);
    ourStance_ = players->stance(chosen_, local);
    // The lower of the two stances decides, so one player's friendlier stance does not raise the
    // relation while the other holds a lower one.
    relation_ = theirStance_ < ourStance_ ? theirStance_ : ourStance_;
    std::snprintf(relationText_, sizeof relationText_, "%s", diploText(kDiploTextEnemy + relation_));
    redrawTexts();
}

void cDiplomacyPanel::refreshTexts() {
    // The texts are built in local buffers first and compared with those on show, so that a call
    // without a change causes no redraw. The buffers start empty, which also clears the page when
    // nobody is chosen.
    char name[32] = {}, second[32] = {}, side[40] = {}, credits[20] = {};
    const tPlayerInfo* info = players && chosen_ >= 0 ? players->info(chosen_) : nullptr;
    if (info) {
        diploName(name, info->name);
        if (info->shared) diploName(second, info->secondName);
        std::snprintf(side, sizeof side, "%s", diploText(info->side == 1 ? kDiploTextSide1 : kDiploTextSide0));
        // The credits of the other player appear only while the relation is allied, and vanish
        // from the text when it ends.
        if (players->relation(chosen_, players->localPlayer()) == STATUS_ALLY)
            std::snprintf(credits, sizeof credits, "%s %d", diploText(kDiploTextAllied),
                          int((services_.credits ? services_.credits : diploCredits)(chosen_)));
    }
    const bool changed = std::strcmp(name, name_) || std::strcmp(second, secondName_) || std::strcmp(side, side_) ||
                         std::strcmp(credits, credits_);
    // The copies take the size of the member fields, so the local buffers must be at least as
    // large as those.
    std::memcpy(name_, name, sizeof name_);
    std::memcpy(secondName_, second, sizeof secondName_);
    std::memcpy(side_, side, sizeof side_);
    std::memcpy(credits_, credits, sizeof credits_);
    if (changed) redrawTexts();
}

void cDiplomacyPanel::enter() {
    redrawTexts();
    if (!useHotspots_ || !hotspotLib) return;
    // Rows without a player stay hidden. The buttons from DIPLO_ALLY to DIPLO_GIVE are shown as
    // one number range, so they have to stay consecutive.
    for (int k = 0; k < listedCount_; ++k)
        if (hasHotspot(DIPLO_FIRST_ROW + k)) showHotspot(*hotspotLib, DIPLO_FIRST_ROW + k);
    markRowSelected(row_);
    for (int32_t n = DIPLO_ALLY; n <= DIPLO_GIVE; ++n)
        if (hasHotspot(n)) showHotspot(*hotspotLib, n);
}

void cDiplomacyPanel::leave() {
    redrawTexts();
    if (!useHotspots_ || !hotspotLib) return;
    // This runs over the whole range and not just the listed rows, because the list may have
    // become shorter while the page was open and left a row hotspot showing.
    for (int32_t n = DIPLO_FIRST_ROW; n <= DIPLO_GIVE; ++n)
        if (hasHotspot(n)) hideHotspot(*hotspotLib, n);
}

void cDiplomacyPanel::layout() {
    // Renews the scale, the row names and the disabled tab from the present state; the list and
    // the chosen player are left alone, unlike in init().
    placeScale();
    refreshNames();
    if (listedCount_ == 0 && hasHotspot(DIPLO_TAB)) disableHotspot(*hotspotLib, DIPLO_TAB);
}
