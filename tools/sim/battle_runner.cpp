// The headless battle runner: world set-up from an installation, the turn
// loop, and the stream's lines sent as the interface would send them.
#include "sim/battle_runner.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "app/save_hooks.h"
#include "app/trigger_hooks.h"
#include "app/world_hooks.h"
#include "base/app_state.h"
#include "base/byte_codec.h"
#include "base/data_file.h"
#include "base/memory_heap.h"
#include "base/random.h"
#include "base/string_table.h"
#include "battle/battle_loop.h"
#include "battle/battle_setup.h"
#include "battle/commands/command_messages.h"
#include "battle/commands/bat_info.h"
#include "battle/commands/multi.h"
#include "net/protocol.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "platform/files.h"
#include "platform/text.h"
#include "save/save_control.h"
#include "world/map/map_info_reader.h"
#include "world/movement/move_grid.h"
#include "world/rules/trigger_evaluation.h"
#include "world/sync/world_checksum.h"

namespace {

// The process heap serves the battle's pools; the runner starts it when the
// program has not.
void ensureProcessHeap() {
    if (void* probe = memoryHeap.alloc(1)) {
        memoryHeap.free(probe);
        return;
    }
    const int32_t sizesKb[1] = {32 * 1024};
    memoryHeap.init(1, sizesKb);
}

BattleRunner* scripted = nullptr;

// Every player in a session of one; else the players whose first seat of the
// set-up is this machine's (a later seat of the same player is its partner,
// whose machine leaves the player's lines to the first).
uint32_t playersGivenHere(const tGameSetup& setup) {
    if (setup.singlePlayer) return 0xFF;
    uint32_t seated = 0, given = 0;
    for (int s = 0; s < setup.slotCount && s < kPlayerSlots; ++s) {
        const int player = setup.slots[s].mapPlayer;
        if (player > 7 || setup.slots[s].kind == PLKIND_COMPUTER || (seated >> player & 1)) continue;
        seated |= 1u << player;
        if (setup.slots[s].netId == setup.localId) given |= 1u << player;
    }
    return given;
}

// A slot for every player of the map that `seated` names (all when it is 0),
// on the map's side: a computer one where `computers` has its bit, else a
// human one. The others' seats stay empty, as rows left to nobody in the set-up.
bool seatMapPlayers(const std::string& mapPath, uint32_t computers, uint32_t seated, tGameSetup& setup,
                    std::string& error) {
    auto info = std::make_unique<tMapInfo>();
    std::string reason;
    if (!readMapInfo(mapPath.c_str(), info.get(), 0, &reason)) {
        // What the game's map reader would name: the header's field, or the
        // player record and its field.
        error = "cannot read the players of " + mapPath + ": " + reason;
        return false;
    }
    const int count = std::min<int>(info->allCount, kPlayerSlots);
    bool localSeated = false;
    int used = 0;
    for (int k = 0; k < count; ++k) {
        const uint8_t player = info->allSlots[k].player;
        if (seated != 0 && (player >= 32 || !(seated >> player & 1))) continue;
        tPlayerSlot& slot = setup.slots[used++];
        const bool computer = player < 32 && (computers >> player & 1);
        // The first human is this machine's local player; the others sit
        // elsewhere (a session of one gives their lines all the same).
        slot.netId = computer || localSeated ? k + 1 : setup.localId;
        localSeated = localSeated || !computer;
        std::snprintf(slot.name, sizeof slot.name, "%s %d", computer ? "Computer" : "Player", player + 1);
        slot.mapPlayer = player;
        slot.side = info->allSlots[k].side;
        slot.kind = uint8_t(computer ? PLKIND_COMPUTER : PLKIND_HUMAN);
    }
    setup.slotCount = uint8_t(used);
    return true;
}

// The map's summary, as the front end's map choice reads it into appState:
// the battle's saves carry it, and the load pages find their map by its id.
void takeMapSummary(const tGameSetup& setup, const tBattleEnvironment& env) {
    if (setup.packedMapFlag || !env.installFolder) return;
    auto info = std::make_unique<tMapInfo>();
    const std::string file(plat::fieldText(setup.mapFile, sizeof setup.mapFile));
    if (plat::isPlainName(file) && readMapInfo(plat::joinPath(plat::joinPath(env.installFolder, "Maps"), file).c_str(), info.get(), 0))
        appState.mapInfo = *info;
}

}  // namespace

BattleRunner::BattleRunner() = default;

BattleRunner::~BattleRunner() {
    if (running_) closeBattle();
    if (texts_ && strings == texts_.get()) strings = outerTexts_;
    if (scripted == this) {
        scripted = nullptr;
        battleLoopHooks.turnScript = nullptr;
        triggerResultHooks.resultDecided = nullptr;
        // A windowed battle after this one ends on its result box again.
        resultBoxEndsBattle = true;
    }
}

bool BattleRunner::load(const std::string& installFolder, const std::string& mapName, int gameType,
                        std::string& error, const tRunnerSlots& slots) {
    tGameSetup setup = {};
    const size_t n = mapName.size() < sizeof setup.mapFile - 1 ? mapName.size() : sizeof setup.mapFile - 1;
    mapName.copy(setup.mapFile, n);
    setup.singlePlayer = 1;
    setup.gameType = uint8_t(gameType);
    setup.randomSeed = int32_t(cRandom::kInitialSeed);
    setup.aiDifficulty = uint8_t(slots.difficulty < 0 ? 0 : slots.difficulty > 2 ? 2 : slots.difficulty);
    if (slots.given && !seatMapPlayers(installFolder + "/Maps/" + mapName, slots.computers, slots.seated, setup, error))
        return false;
    tBattleEnvironment env;
    env.installFolder = installFolder.c_str();
    env.headless = true;
    return load(setup, env, error);
}

bool BattleRunner::load(const tGameSetup& setup, tBattleEnvironment env, std::string& error) {
    if (running_) closeBattle();
    running_ = false;
    ensureProcessHeap();
    installWorldHooks();
    scripted = this;
    battleLoopHooks.turnScript = scriptTurn;
    // The battle runs on after a result: the loop stops it at its end tick.
    resultBoxEndsBattle = false;
    results_.clear();
    triggerResultHooks.resultDecided = [](int32_t player, int32_t won, int32_t turn) {
        if (scripted) scripted->results_.push_back({player, won, turn});
    };
    env.headless = true;
    if (!readTexts(env.installFolder ? env.installFolder : pathApp, error)) return false;
    takeMapSummary(setup, env);
    turn_ = 0;
    nextOrder_ = 0;
    dropped_ = 0;
    if (!initBattle(setup, env)) {
        error = battleSetupError().empty() ? "the lockstep session could not start" : battleSetupError();
        closeBattle();
        return false;
    }
    running_ = true;
    given_ = playersGivenHere(setup);
    everyPlayer_ = setup.singlePlayer != 0;
    multi->givesEveryPlayer = everyPlayer_;
    for (tLastSentSelection& last : lastSent_) resetLastSent(last);
    sent_ = 0;
    received_ = 0;
    beginBattleLoop();
    return true;
}

bool BattleRunner::readTexts(const std::string& installFolder, std::string& error) {
    const std::string dataFile = plat::joinPath(installFolder, "Veskarn.dat");
    auto table = std::make_unique<cStringTable>();
    // Refused as the game refuses it at start-up: no battle without its texts.
    if (!table->load(dataFile, "[STRING]")) {
        error = "cannot read strings: " + describeSectionProblem(dataFile, "[STRING]");
        return false;
    }
    if (!texts_ || strings != texts_.get()) outerTexts_ = strings;
    texts_ = std::move(table);
    strings = texts_.get();
    return true;
}

void BattleRunner::setOrders(std::vector<tScriptedOrder> orders) {
    orders_ = std::move(orders);
    nextOrder_ = 0;
}

bool BattleRunner::finished() const {
    for (const tDecided& r : results_)
        if (r.won && turn_ > r.turn + 25) return true;
    // The world stands still past its end turn, set 25 turns after the last
    // human seat's defeat as after a win: nothing will change any more.
    return batInfo && multi && multi->tickObjAtual > batInfo->tickLimit;
}

int32_t BattleRunner::objects() const { return objectLists ? objectLists->units() + objectLists->effects() : 0; }

void BattleRunner::scriptTurn(int32_t turn) {
    if (scripted) scripted->giveTurnOrders(turn);
}

namespace {

// The units a line names that its player has; the others are counted dropped.
// A unit that takes no orders yet (an air unit taking off) keeps them queued
// until it does, as the game keeps a player's.
std::vector<uint16_t> unitsOfLine(const tScriptedOrder& o, int32_t& dropped) {
    std::vector<uint16_t> ids;
    if (!o.allUnits) {
        for (uint16_t unit : o.units) {
            if (objectLists->isUnit(unit) && objectPool[unit].player == o.player) ids.push_back(unit);
            else ++dropped;
        }
        return ids;
    }
    objectLists->beginUnitWalk();
    for (uint16_t id = objectLists->nextUnit(); id != 0; id = objectLists->nextUnit())
        if (objectPool[id].player == o.player && (objectPool[id].flags & OBJF_COMMANDABLE) &&
            typeInfoOrEmpty(objectPool[id].tipo).kind == TYPEKIND_UNIT)
            ids.push_back(id);
    return ids;
}

// A line run at once as a received message of its player, in pieces of at
// most 252 units.
int32_t runOnTheSpot(const tScriptedOrder& o, int32_t turn) {
    if (o.isRoute) {
        uint8_t message[kRouteCommandBytes];
        encodeRouteCommand(o.route, message);
        multi->executeSystemCommand(message, int32_t(kRouteCommandBytes), turn, o.player);
        return 0;
    }
    int32_t dropped = 0;
    const std::vector<uint16_t> ids = unitsOfLine(o, dropped);
    uint8_t message[kCommandBufferBytes];
    for (size_t at = 0; at < ids.size(); at += kMaxOrderMsgIds) {
        const int32_t n = int32_t(ids.size() - at < size_t(kMaxOrderMsgIds) ? ids.size() - at : kMaxOrderMsgIds);
        const int32_t length = encodeOrderMsg(o.order, senderByteOf(o.player, 0), ids.data() + at, n, false, message);
        multi->executeUnitOrder(message, length, o.player);
    }
    return dropped;
}

// The interface's selection, which the runner borrows to send a line.
struct tSelection {
    int32_t kind, count;
    uint16_t single;
    uint16_t ids[kMaxSelection];
};

tSelection selectionOf(const tInterf& view) {
    tSelection s;
    s.kind = view.selectionKind;
    s.count = view.selectionCount;
    s.single = view.selectionSingle;
    std::memcpy(s.ids, view.selectionIds, sizeof s.ids);
    return s;
}

void restoreSelection(tInterf& view, const tSelection& s) {
    view.selectionKind = s.kind;
    view.selectionCount = s.count;
    view.selectionSingle = s.single;
    std::memcpy(view.selectionIds, s.ids, sizeof s.ids);
}

}  // namespace

int32_t giveScriptedOrders(const std::vector<tScriptedOrder>& orders, size_t& next, int32_t turn) {
    int32_t dropped = 0;
    while (next < orders.size() && orders[next].turn <= turn) {
        const tScriptedOrder& o = orders[next++];
        // The stream was not in turn order: late orders are dropped, and counted.
        if (o.turn != turn) ++dropped;
        else dropped += runOnTheSpot(o, turn);
    }
    return dropped;
}

void BattleRunner::giveTurnOrders(int32_t turn) {
    turn_ = turn;
    if (saveEvery_ > 0 && turn % saveEvery_ == 0) saveAndReload(turn);
    countBlocksOf(turn);
    while (nextOrder_ < orders_.size() && orders_[nextOrder_].turn <= turn) {
        const tScriptedOrder& o = orders_[nextOrder_++];
        // The stream was not in turn order: late orders are dropped, and counted.
        if (o.turn != turn) ++dropped_;
        else if (given_ >> o.player & 1) give(o);
    }
}

void BattleRunner::countBlocksOf(int32_t turn) {
    uint8_t record[kTurnRecordBytes];
    int32_t length = sizeof record;
    if (!protocol || !protocol->turnRecord(turn, record, length)) return;
    ByteReader reader(record, size_t(length));
    for (int32_t at = kTurnRecordHeader; at + kTurnEntryHeader <= length;) {
        const int32_t size = reader.u16(size_t(at + 1));
        if (size > 0) ++received_;  // an empty entry marks a player gone
        at += kTurnEntryHeader + size;
    }
}

// The line goes as the interface leaves an order: the order and the selected
// units pending, in pieces of at most 252 units (one message's worth).
void BattleRunner::give(const tScriptedOrder& o) {
    if (o.isRoute) {
        encodeRouteCommand(o.route, interf->pendingSystemCommand.bytes);
        sendPending(o.player);
        return;
    }
    const std::vector<uint16_t> ids = unitsOfLine(o, dropped_);
    const tSelection shown = selectionOf(*interf);
    for (size_t at = 0; at < ids.size(); at += kMaxOrderMsgIds) {
        const size_t n = ids.size() - at < size_t(kMaxOrderMsgIds) ? ids.size() - at : size_t(kMaxOrderMsgIds);
        interf->pendingOrder = o.order;
        interf->pendingMarkerKind = 0;
        interf->selectionKind = 2;
        interf->selectionCount = int32_t(n);
        std::memcpy(interf->selectionIds, ids.data() + at, n * sizeof ids[0]);
        sendPending(o.player);
    }
    restoreSelection(*interf, shown);
}

// One call of the command layer's send road in the name of `player`. A
// session of one takes each player's seat in turn, with that player's own
// shorthand; a block the road did not hand over is a dropped order.
void BattleRunner::sendPending(int32_t player) {
    const int32_t local = multi->localPlayer, controller = multi->localController;
    if (everyPlayer_) {
        multi->localPlayer = player;
        multi->localController = 0;
        std::swap(multi->lastSentSelection, lastSent_[player]);
    }
    const int32_t before = protocol->stats().ordersSent;
    multi->sendLocalCommands();
    const int32_t taken = protocol->stats().ordersSent - before;
    sent_ += taken;
    if (taken == 0) ++dropped_;
    if (everyPlayer_) {
        std::swap(multi->lastSentSelection, lastSent_[player]);
        multi->localPlayer = local;
        multi->localController = controller;
    }
}

void BattleRunner::setSaveEvery(int32_t every, const std::string& folder, const std::string& name) {
    saveEvery_ = every;
    saveFolder_ = folder;
    saveName_ = name;
}

// The save is command 113 as every machine runs it from a turn (the same
// name checks, the same writer), run here at the turn's commands so that the
// load puts the battle back exactly where the save took it.
void BattleRunner::saveAndReload(int32_t turn) {
    cSaveControl& control = currentSaveControl();
    control.setPlayerFolder(saveFolder_);
    const std::string path = control.pathOf(saveName_.c_str());
    // The command tells of a failure only on the screen: the file it leaves is the answer.
    if (!path.empty()) plat::removeFile(path);
    std::vector<uint8_t> command(1 + saveName_.size() + 1, 0);
    command[0] = CMD_SAVE;
    std::memcpy(command.data() + 1, saveName_.data(), saveName_.size());
    multi->executeSystemCommand(command.data(), int32_t(command.size()), multi->tickSyncAtual, multi->localPlayer);
    const bool saved = !path.empty() && plat::fileExists(path);
    if (!saved || !control.loadState(saveName_.c_str(), 0)) {
        const std::string why = saved ? control.lastError() : "the save command wrote no save";
        std::fprintf(stderr, "veskarn-sim: turn %d: %s\n", turn, why.c_str());
        ++saveFailures_;
    }
}

bool BattleRunner::loadFromSave(const std::string& installFolder, const std::string& path, std::string& error) {
    cSaveControl& control = currentSaveControl();
    const std::string folder = plat::parentPath(path);
    control.setPlayerFolder(folder.empty() ? "." : folder);
    const std::string file = path.substr(folder.empty() ? 0 : folder.size() + 1);
    tSaveHeader header;
    const char* why = nullptr;
    const std::string filePath = control.pathOf(file.c_str());
    if (filePath.empty() || !readSaveHeader(filePath, header, &why)) {
        error = "cannot read the saved game " + path + (why ? std::string(": ") + why : std::string());
        return false;
    }
    tGameSetup setup = header.gameSetup;
    setup.fromSave = 1;
    setup.randomSeed = header.seed;
    setup.savedTick = header.tick;
    std::memset(setup.saveName, 0, sizeof setup.saveName);
    std::snprintf(setup.saveName, sizeof setup.saveName, "%s", file.c_str());
    appState.mapInfo = header.mapInfo;
    tBattleEnvironment env;
    env.installFolder = installFolder.c_str();
    control.clearLastError();
    if (load(setup, env, error)) return true;
    // The save control knows which block refused the file and why; the
    // battle's set-up may have said it already.
    const std::string& refusal = control.lastError();
    if (!refusal.empty() && error.find(refusal) == std::string::npos) error += ": " + refusal;
    return false;
}

int32_t BattleRunner::runPass() { return running_ && !batInfo->quit ? runBattlePass() : -1; }

bool BattleRunner::advanceTurn() {
    if (!running_) return false;
    int32_t steps = -1;
    while (!batInfo->quit) {
        const int32_t c = runBattlePass();
        if (c == 2) steps = 1;
        else if (c == 1 && steps >= 0) ++steps;
        if (steps == kStepsPerTurn) return true;
    }
    return false;
}

uint64_t BattleRunner::runTurn() { return advanceTurn() ? worldChecksum() : 0; }

std::string resultLine(const BattleRunner::tDecided& decided) {
    char line[64];
    std::snprintf(line, sizeof line, "result player %d %s turn %d", decided.player, decided.won ? "won" : "lost",
                  decided.turn);
    return line;
}

int64_t peakRssKib() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    int64_t kib = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::atoll(line + 6);
    std::fclose(f);
    return kib;
}
