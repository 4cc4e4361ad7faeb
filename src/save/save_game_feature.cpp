// The save and load pages of the battle's game menu, the quick save and load,
// and the save command as it runs on each machine.
#include "save/save_game_feature.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/app_state.h"
#include "base/const_table.h"
#include "base/string_table.h"
#include "base/empty_hook.h"
#include "base/log_file.h"
#include "battle/commands/bat_info.h"
#include "battle/battle.h"
#include "battle/battle_setup.h"
#include "battle/frame/game_menu.h"
#include "battle/commands/system_command_road.h"
#include "battle/input/hotspot_groups.h"
#include "battle/screen/interface_sound.h"
#include "battle/panels/message_history.h"
#include "battle/screen/message_lines.h"
#include "battle/input/mouse_input.h"
#include "battle/commands/multi.h"
#include "battle/screen/screen_composition.h"
#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "platform/files.h"
#include "platform/text.h"
#include "save/save_control.h"
#include "save/save_header.h"
#include "save/save_rows.h"

cSaveGameFeature* saveGameFeature = nullptr;

namespace {

// The dialog's hotspots: page 2 (save) and page 3 (load).
enum : int {
    HS_OPEN_SAVE = 176, HS_OPEN_LOAD = 177,
    HS_FIELD = 185, HS_SAVE = 186, HS_DELETE = 187, HS_SAVE_ROWS = 188, HS_SAVE_UP = 193, HS_SAVE_DOWN = 194,
    HS_SAVE_THUMB = 195, HS_OVERWRITE_YES = 196, HS_OVERWRITE_NO = 197, HS_SAVE_DELETE_YES = 198,
    HS_SAVE_DELETE_NO = 199, HS_SAVE_BACK = 200,
    HS_CHOSEN = 201, HS_LOAD = 202, HS_LOAD_DELETE = 203, HS_LOAD_ROWS = 204, HS_LOAD_UP = 209, HS_LOAD_DOWN = 210,
    HS_LOAD_THUMB = 211, HS_LOAD_DELETE_YES = 212, HS_LOAD_DELETE_NO = 213, HS_LOAD_BACK = 214,
};
constexpr int32_t kQuestionNone = 0, kQuestionOverwrite = 1, kQuestionDelete = 2;
constexpr int32_t kTextSaveFailed = 537, kTextNoSpace = 538, kTextLoadFailed = 539, kTextDeleteFailed = 540;
constexpr int32_t kTextSaved = 541, kTextLoaded = 542, kTextBadName = 543, kTextQuickSave = 544;
constexpr int32_t kSoundFailure = 232, kSoundDone = 235;
constexpr int32_t kThumbPictureEntry = 31;
constexpr int kListFont = 0;
// Where a row's name starts inside its row.
constexpr int kRowTextX = 4, kRowTextY = 3;
// The characters a typed name may not hold: folders, devices, wildcards, suffixes.
constexpr const char* kRefusedChars = "\\/?:*\"<>|.";
// Why a save of another battle does not start when its set-up gives no
// reason of its own.
constexpr const char* kBattleNotSetUp = "its battle cannot be set up";

const char* text(int32_t n) { return strings && n >= 0 && n < strings->count() ? (*strings)[n] : ""; }

void tell(int32_t n, int32_t sound) {
    if (messageLines) messageLines->show(text(n), interfaceSoundOf(sound), true);
}

// "text: name" on the message lines and in the history.
void announce(int32_t n, const char* name) {
    char line[160];
    std::snprintf(line, sizeof line, "%s: %s", text(n), name);
    if (messageLines) messageLines->show(line, interfaceSoundOf(kSoundDone), true);
    if (messageHistory) messageHistory->add(line);
}

bool has(int n) { return hotspotLib && n >= 0 && n < hotspotLib->count(); }
void reset(int n) { if (has(n)) resetHotspot(*hotspotLib, n); }
void show(int n) { if (has(n)) showHotspot(*hotspotLib, n); }
void hide(int n) { if (has(n)) hideHotspot(*hotspotLib, n); }
void disable(int n) { if (has(n)) disableHotspot(*hotspotLib, n); }
void redraw(int n) { if (has(n)) hotspotLib->markDirty(n); }

int rowsOf(int page) { return page == 3 ? HS_LOAD_ROWS : HS_SAVE_ROWS; }
int thumbOf(int page) { return page == 3 ? HS_LOAD_THUMB : HS_SAVE_THUMB; }
int32_t currentPage() { return interf ? interf->menuPage : 0; }
bool pageOpen(int page) { return interf && interf->menuPage == page && interf->menuState == MENU_OPEN; }
void setQuestion(int32_t q) {
    if (interf) interf->saveDialogQuestion = q;
}

// The field's edit ends: what was typed stays in its buffer.
void commitField() {
    if (hotspotLib && hotspotLib->focus() == HS_FIELD) hotspotLib->setFocus(FOCUS_COMMIT, HS_FIELD, nullptr);
}
void cancelEdit() {
    if (hotspotLib && hotspotLib->focus() == HS_FIELD) hotspotLib->setFocus(FOCUS_DROP, NO_HOTSPOT, nullptr);
}

bool endsWithSaveSuffix(const std::string& name) {
    return name.size() > 4 && plat::equalsIgnoringCase(std::string_view(name).substr(name.size() - 4), ".SAV");
}

bool onlySpaces(const char* s) {
    for (; *s; ++s)
        if (*s != ' ') return false;
    return true;
}

}  // namespace

// --- names ------------------------------------------------------------------------------

std::string cSaveGameFeature::quickSaveName() { return text(kTextQuickSave); }

bool cSaveGameFeature::isValidName(const char* name) {
    if (!name || !name[0] || onlySpaces(name)) return false;
    const std::string quick = quickSaveName();
    if (!quick.empty() && plat::equalsIgnoringCase(name, quick)) return false;
    if (std::strpbrk(name, kRefusedChars)) return false;
    return isValidSaveName(name);
}

bool cSaveGameFeature::isValidCommandName(const char* name) {
    // The quick save writes under its exact name; the name in another case
    // would be another file here and the same one on a case-blind disk.
    const std::string quick = quickSaveName();
    if (name && !quick.empty() && quick == name) return isValidSaveName(name);
    return isValidName(name);
}

int cSaveGameFeature::indexOf(const char* name) const {
    for (size_t i = 0; i < list_.size(); ++i)
        if (plat::equalsIgnoringCase(list_[i], name)) return int(i);
    return -1;
}

void cSaveGameFeature::setName(const char* s) {
    std::snprintf(name_, sizeof name_, "%s", s ? s : "");
}

void cSaveGameFeature::setFieldText(const char* s) {
    field_ = s ? s : "";
    if (field_.size() >= size_t(kNameBytes)) field_.resize(kNameBytes - 1);
    if (!has(HS_FIELD)) return;
    tHotspot& h = hotspotLib->hotspot(HS_FIELD);
    if (h.editBuffer && h.editCapacity > 0) std::snprintf(h.editBuffer, size_t(h.editCapacity), "%s", field_.c_str());
    redraw(HS_FIELD);
}

std::string cSaveGameFeature::fieldText() const {
    if (has(HS_FIELD) && hotspotLib->hotspot(HS_FIELD).editBuffer) return hotspotLib->hotspot(HS_FIELD).editBuffer;
    return field_;
}

// --- the list ---------------------------------------------------------------------------

void cSaveGameFeature::init(cSaveControl& control, int32_t singlePlayer) {
    control_ = &control;
    singlePlayer_ = singlePlayer;
    field_.clear();
    refresh();
}

// The folder is read again whenever the list is looked at: a file removed or
// damaged since, or written by another road, shows as it is now.
void cSaveGameFeature::refresh() {
    name_[0] = 0;
    chosen_ = -1;
    list_.clear();
    rows_.clear();
    files_.clear();
    if (control_) {
        for (const tSaveRow& s : saveRows(control_->playerFolder(), singlePlayer_)) {
            if (list_.size() >= size_t(kListCapacity)) break;
            list_.push_back(s.shownName);
            rows_.push_back(s.text);
            files_.push_back(s.fileName);
        }
    }
    first_ = 0;
    last_ = std::min(int(list_.size()), kRows);
    thumb_ = 0;
}

// A row shows its file beside the name while another row holds the name too.
std::string cSaveGameFeature::rowTextOf(int at) const {
    const std::string& name = list_[size_t(at)];
    for (size_t k = 0; k < list_.size(); ++k)
        if (int(k) != at && plat::equalsIgnoringCase(list_[k], name)) return name + " (" + files_[size_t(at)] + ")";
    return name;
}

std::string cSaveGameFeature::chosenText() const {
    return chosen_ >= 0 && size_t(chosen_) < rows_.size() ? rows_[size_t(chosen_)] : std::string(name_);
}

void cSaveGameFeature::redrawRows(int page) {
    for (int row = 0; row < kRows; ++row) redraw(rowsOf(page) + row);
    redraw(thumbOf(page));
}

// The open page's rows: those holding a name are shown, the others hidden.
void cSaveGameFeature::showRowsInUse(int page) {
    if (!pageOpen(page)) return;
    for (int row = 0; row < kRows; ++row) {
        if (row < rowsInUse()) show(rowsOf(page) + row);
        else hide(rowsOf(page) + row);
    }
    redrawRows(page);
}

void cSaveGameFeature::chooseRow(int page, int row) {
    if (first_ + row >= last_) return;
    setName(list_[size_t(first_ + row)].c_str());
    chosen_ = page == 3 ? first_ + row : -1;
    if (page == 2) {
        cancelEdit();
        setFieldText(name_);
        if (has(HS_FIELD)) hotspotLib->setFocus(FOCUS_COMMIT, HS_FIELD, nullptr);
    } else {
        if (has(HS_CHOSEN)) hotspotLib->setText(HS_CHOSEN, chosenText().c_str());
        redraw(HS_CHOSEN);
    }
}

void cSaveGameFeature::scrollDown(int page) {
    if (int(list_.size()) <= kRows || last_ == int(list_.size())) return;
    ++first_, ++last_;
    redrawRows(page);
    placeThumb(thumbOf(page), false);
}

void cSaveGameFeature::scrollUp(int page) {
    if (int(list_.size()) <= kRows || first_ == 0) return;
    --first_, --last_;
    redrawRows(page);
    placeThumb(thumbOf(page), false);
}

void cSaveGameFeature::dragThumb(int page, int32_t percent) {
    const int count = int(list_.size());
    if (count <= kRows) return;
    first_ = (count - kRows) * std::clamp(percent, 0, 100) / 100;
    last_ = first_ + kRows;
    redrawRows(page);
    placeThumb(thumbOf(page), true, percent);
}

// The track's height and the thumb picture's (a square of the track's
// width when the picture is missing).
int32_t cSaveGameFeature::trackRoom(int hotspot, int32_t& trackHeight) const {
    trackHeight = has(hotspot) ? hotspotLib->hotspot(hotspot).h : 0;
    int32_t thumbHeight = has(hotspot) ? std::min(hotspotLib->hotspot(hotspot).w, trackHeight) : 0;
    const int32_t cell = constant32(kThumbPictureEntry, -1);
    if (graphicsLib && cell >= 0 && cell < graphicsLib->cellCount()) thumbHeight = graphicsLib->cell(cell).rect.height();
    return std::max(0, trackHeight - thumbHeight);
}

void cSaveGameFeature::placeThumb(int hotspot, bool dragging, int32_t percent) {
    int32_t track = 0;
    const int32_t room = trackRoom(hotspot, track);
    const int count = int(list_.size());
    if (dragging) {
        const int32_t thumbHeight = track - room;
        thumb_ = std::clamp(std::clamp(percent, 0, 100) * track / 100 - thumbHeight / 2, 0, room);
    } else if (first_ == 0 || count <= kRows) {
        thumb_ = 0;
    } else if (last_ >= count) {
        thumb_ = room;
    } else {
        thumb_ = first_ * 100 / (count - kRows) * room / 100;
    }
    redraw(hotspot);
}

// --- saving -----------------------------------------------------------------------------

void cSaveGameFeature::placeSaveCommand(const char* name) {
    uint8_t cmd[1 + kNameBytes] = {CMD_SAVE};
    const size_t n = strnlen(name, kNameBytes - 1);
    std::memcpy(cmd + 1, name, n);
    placeSystemCommand(cmd, int32_t(n + 2));
}

void cSaveGameFeature::quickSave() {
    const std::string quick = quickSaveName();
    if (!quick.empty()) placeSaveCommand(quick.c_str());
}

void cSaveGameFeature::askSave() {
    commitField();
    setName(fieldText().c_str());
    if (!name_[0]) return;
    if (!isValidName(name_)) return tell(kTextBadName, kSoundFailure);
    if (indexOf(name_) >= 0) {
        setQuestion(kQuestionOverwrite);
        for (int n : {HS_SAVE, HS_DELETE}) disable(n), hide(n);
        for (int n : {HS_OVERWRITE_YES, HS_OVERWRITE_NO}) reset(n);
        hide(HS_FIELD);
        return;
    }
    setFieldText("");
    cancelEdit();
    placeSaveCommand(name_);
}

void cSaveGameFeature::saveGame(const char* name) {
    if (!control_ || !isValidCommandName(name)) return tell(kTextBadName, kSoundFailure);
    // A listed name (in any letter case) is the save the player chose to
    // overwrite: its own file is written again, never a second one beside it.
    const int at = indexOf(name);
    const int result = control_->save(name, at >= 0 ? files_[size_t(at)].c_str() : nullptr);
    if (result != cSaveControl::SAVE_DONE) {
        return tell(result == cSaveControl::SAVE_NO_SPACE ? kTextNoSpace : kTextSaveFailed, kSoundFailure);
    }
    if (at >= 0) {
        list_[size_t(at)] = name;
        rows_[size_t(at)] = rowTextOf(at);
        redrawRows(currentPage());
    } else if (list_.size() < size_t(kListCapacity)) {
        // A full list takes no more names; the save is written all the same.
        list_.push_back(name);
        rows_.push_back(name);
        files_.push_back(std::string(name) + ".SAV");
        last_ = int(list_.size());
        first_ = std::max(0, last_ - kRows);
        showRowsInUse(currentPage());
    }
    placeThumb(HS_SAVE_THUMB, false);
    announce(kTextSaved, name);
}

// --- loading and deleting -----------------------------------------------------------------

// The file a name reaches: a listed save's own file, else the name's.
std::string cSaveGameFeature::fileOf(const char* name) const {
    const int at = indexOf(name);
    return at >= 0 ? files_[size_t(at)] : std::string(name);
}

void cSaveGameFeature::quickLoad() { loadGame(quickSaveName().c_str()); }

namespace {

// The running battle's map is not the save's: another file, another id, or
// one a campaign packs and the other the Maps folder holds.
bool ofAnotherMap(const tSaveHeader& header) {
    const tGameSetup& running = appState.gameSetup;
    const std::string_view saved = plat::fieldText(header.gameSetup.mapFile, sizeof header.gameSetup.mapFile);
    const std::string_view own = plat::fieldText(running.mapFile, sizeof running.mapFile);
    return std::memcmp(header.mapInfo.mapId, appState.mapInfo.mapId, sizeof header.mapInfo.mapId) != 0 ||
           header.gameSetup.packedMapFlag != running.packedMapFlag || !plat::equalsIgnoringCase(saved, own);
}

// The set-up without what only says how this start was reached (the save
// it came from, the generator's seed, the turn it began at).
tGameSetup battleShapingSetup(const tGameSetup& setup) {
    tGameSetup shaping = setup;
    std::memset(shaping.saveName, 0, sizeof shaping.saveName);
    shaping.fromSave = 0;
    shaping.randomSeed = 0;
    shaping.savedTick = 0;
    return shaping;
}

// The battle a save holds is not the running one: another map, or a set-up
// that differs in anything the battle was built from (the game type and its
// rule set, the pause rule, the players and their seats, the campaign). The
// blocks of a save do not carry what the start of a battle derives from its
// set-up, so only the same set-up may be loaded into the running battle.
bool ofAnotherBattle(const tSaveHeader& header) {
    if (ofAnotherMap(header)) return true;
    const tGameSetup saved = battleShapingSetup(header.gameSetup);
    const tGameSetup running = battleShapingSetup(appState.gameSetup);
    return std::memcmp(&saved, &running, sizeof saved) != 0;
}

}  // namespace

// A save of another battle cannot be read into this one: the battle gives
// way to the save's own, set up as the menu's load page sets it up.
int cSaveGameFeature::loadIntoItsOwnBattle(const std::string& file, const tSaveHeader& header) {
    if (!savedMapExists(header)) return refuseLoad(file, kSaveMapMissingReason);
    // The battle ends only for a save that can load: one refused later would
    // leave the player in the menu with neither battle.
    if (!control_->checkOtherBattleSave(file.c_str())) return refuseLoad(file, control_->lastError());
    if (!hookInstalled(savedBattleHooks.setUpFromSave, "savedBattle.setUpFromSave"))
        return refuseLoad(file, kBattleNotSetUp);
    std::string why;
    if (!savedBattleHooks.setUpFromSave(file.c_str(), why)) return refuseLoad(file, why.empty() ? kBattleNotSetUp : why);
    requestSavedBattle();
    return LOAD_DONE;
}

// The player is told which file was refused and why; the log keeps it, and
// the list is read again, so a row whose file has gone goes with it.
int cSaveGameFeature::refuseLoad(const std::string& file, const std::string& why) {
    const std::string line = refusedLoadText(text(kTextLoadFailed), file, why);
    if (messageLines) messageLines->show(line.c_str(), interfaceSoundOf(kSoundFailure), true);
    if (messageHistory) messageHistory->add(line.c_str());
    logLine("Saved games: %s cannot be loaded: %s\n", file.c_str(), why.c_str());
    refresh();
    if (has(HS_CHOSEN)) hotspotLib->setText(HS_CHOSEN, ""), redraw(HS_CHOSEN);
    showRowsInUse(currentPage());
    placeThumb(thumbOf(currentPage()), false);
    return LOAD_REFUSED;
}

int cSaveGameFeature::loadFile(const std::string& file, const std::string& shown) {
    const std::string fileName = endsWithSaveSuffix(file) ? file : file + ".SAV";
    const std::string path = control_->pathOf(fileName.c_str());
    if (path.empty()) return refuseLoad(fileName, "it is not the name of a save");
    if (!plat::fileExists(path)) return refuseLoad(fileName, "the file is missing");
    tSaveHeader header;
    const char* why = nullptr;
    if (!readSaveHeader(path, header, &why)) return refuseLoad(fileName, why ? why : "its header cannot be read");
    if (ofAnotherBattle(header)) return loadIntoItsOwnBattle(fileName, header);
    if (control_->load(fileName.c_str(), 0) == 1) {
        announce(kTextLoaded, shown.c_str());
        return LOAD_DONE;
    }
    if (!control_->brokeBattle()) return refuseLoad(fileName, control_->lastError());
    leaveBattleAfterBrokenLoad();
    return LOAD_BROKE_BATTLE;
}

int cSaveGameFeature::loadGame(const char* name) {
    if (!control_ || !name || !name[0]) return LOAD_REFUSED;
    // A load is this machine's alone: in a networked game it would leave its peers.
    if (!appState.gameSetup.singlePlayer) return LOAD_REFUSED;
    const std::string shown = name;
    return loadFile(fileOf(name), shown);
}

void cSaveGameFeature::adjustAfterRemoval(int removed, int page) {
    const int count = int(list_.size());
    if (removed < first_) {
        --first_, --last_;
    } else if (removed < last_) {
        if (first_ + kRows < count) {
            last_ = first_ + kRows;
        } else {
            last_ = count;
            first_ = std::max(0, count - kRows);
        }
    }
    placeThumb(thumbOf(page), false);
}

void cSaveGameFeature::deleteSave(const char* name, int page) {
    if (!control_ || !name || !name[0]) return;
    const int at = indexOf(name);
    if (at >= 0) return deleteAt(at, page);
    if (!control_->deleteSave(name)) tell(kTextDeleteFailed, kSoundFailure);
}

void cSaveGameFeature::deleteAt(int at, int page) {
    if (!control_ || at < 0 || size_t(at) >= files_.size()) return;
    if (!control_->deleteSave(files_[size_t(at)].c_str())) return tell(kTextDeleteFailed, kSoundFailure);
    list_.erase(list_.begin() + at);
    rows_.erase(rows_.begin() + at);
    files_.erase(files_.begin() + at);
    if (chosen_ == at) chosen_ = -1;
    else if (chosen_ > at) --chosen_;
    adjustAfterRemoval(at, page);
    showRowsInUse(page);
}

// --- input ------------------------------------------------------------------------------

// The delete question: the page's two buttons give way to Yes and No.
void cSaveGameFeature::showConfirm(int yes, int no, int hide1, int hide2, bool hideField) {
    setQuestion(kQuestionDelete);
    for (int n : {hide1, hide2}) disable(n), hide(n);
    for (int n : {yes, no}) reset(n);
    if (hideField) hide(HS_FIELD);
}

void cSaveGameFeature::endConfirm(int yes, int no, int back1, int back2, bool showField) {
    setQuestion(kQuestionNone);
    for (int n : {yes, no}) hide(n), disable(n);
    for (int n : {back1, back2}) reset(n);
    if (showField) show(HS_FIELD);
}

void cSaveGameFeature::handleInput(int hotspot) {
    const int page = hotspot >= HS_CHOSEN ? 3 : 2;
    switch (hotspot) {
        case HS_OPEN_SAVE: return openMenuPage(2);
        case HS_OPEN_LOAD: return openMenuPage(3);
        case HS_FIELD: case HS_SAVE: return askSave();
        case HS_OVERWRITE_YES:
            setFieldText("");
            cancelEdit();
            placeSaveCommand(name_);
            [[fallthrough]];
        case HS_OVERWRITE_NO:
            name_[0] = 0;
            return endConfirm(HS_OVERWRITE_YES, HS_OVERWRITE_NO, HS_SAVE, HS_DELETE, true);
        case HS_DELETE:
            commitField();
            setName(fieldText().c_str());
            if (name_[0] && indexOf(name_) >= 0) showConfirm(HS_SAVE_DELETE_YES, HS_SAVE_DELETE_NO, HS_SAVE, HS_DELETE, true);
            return;
        case HS_SAVE_DELETE_YES:
            setFieldText("");
            cancelEdit();
            deleteSave(name_, page);
            [[fallthrough]];
        case HS_SAVE_DELETE_NO:
            name_[0] = 0;
            return endConfirm(HS_SAVE_DELETE_YES, HS_SAVE_DELETE_NO, HS_SAVE, HS_DELETE, true);
        case HS_SAVE_UP: case HS_LOAD_UP: return scrollUp(page);
        case HS_SAVE_DOWN: case HS_LOAD_DOWN: return scrollDown(page);
        case HS_SAVE_THUMB: case HS_LOAD_THUMB: return dragThumb(page, mouseState.event.yPercent);
        case HS_SAVE_BACK: case HS_LOAD_BACK:
            if (hotspot == HS_SAVE_BACK) setFieldText(""), cancelEdit();
            else if (has(HS_CHOSEN)) hotspotLib->setText(HS_CHOSEN, "");
            name_[0] = 0;
            chosen_ = -1;
            return openMenuPage(1);
        case HS_LOAD: {
            // The chosen row's own file: two rows may show one name.
            const int at = chosen_;
            if (at >= 0 && size_t(at) < files_.size() && appState.gameSetup.singlePlayer)
                loadFile(files_[size_t(at)], list_[size_t(at)]);
            else loadGame(name_);
            name_[0] = 0;
            chosen_ = -1;
            return;
        }
        case HS_LOAD_DELETE:
            if (name_[0]) showConfirm(HS_LOAD_DELETE_YES, HS_LOAD_DELETE_NO, HS_LOAD, HS_LOAD_DELETE, false);
            return;
        case HS_LOAD_DELETE_YES:
            if (chosen_ >= 0) deleteAt(chosen_, page);
            else deleteSave(name_, page);
            name_[0] = 0;
            chosen_ = -1;
            if (has(HS_CHOSEN)) hotspotLib->setText(HS_CHOSEN, "");
            [[fallthrough]];
        case HS_LOAD_DELETE_NO: return endConfirm(HS_LOAD_DELETE_YES, HS_LOAD_DELETE_NO, HS_LOAD, HS_LOAD_DELETE, false);
        default: break;
    }
    if (hotspot >= HS_SAVE_ROWS && hotspot < HS_SAVE_ROWS + kRows) chooseRow(2, hotspot - HS_SAVE_ROWS);
    if (hotspot >= HS_LOAD_ROWS && hotspot < HS_LOAD_ROWS + kRows) chooseRow(3, hotspot - HS_LOAD_ROWS);
}

// --- drawing ----------------------------------------------------------------------------

void cSaveGameFeature::drawList(int page) {
    if ((page != 2 && page != 3) || !hotspotLib || !videoControl || !interf) return;
    const uint16_t* palette = interf->symbolColoursNormal;
    for (int row = 0; row < kRows && first_ + row < last_; ++row) {
        if (!has(rowsOf(page) + row)) break;
        const tHotspot& h = hotspotLib->hotspot(rowsOf(page) + row);
        if (!videoControl->cells.hotspotDirty(h.disabled != 0, h.x, h.y, h.w, h.h) || !fontLib) continue;
        fontLib->drawText(kListFont, h.x + kRowTextX, h.y + kRowTextY, rows_[size_t(first_ + row)].c_str(), palette, palette);
    }
    const int box = page == 2 ? HS_FIELD : HS_CHOSEN;
    if (has(box)) {
        const tHotspot& h = hotspotLib->hotspot(box);
        if (page == 2 && !h.hidden) hotspotLib->drawEditField(box, h.x + kRowTextX, h.y + kRowTextY, false, palette);
        if (page == 3 && fontLib && name_[0])
            fontLib->drawText(kListFont, h.x + kRowTextX, h.y + kRowTextY, chosenText().c_str(), palette, palette);
    }
    const int32_t cell = constant32(kThumbPictureEntry, -1);
    if (graphicsLib && has(thumbOf(page)) && cell >= 0 && cell < graphicsLib->cellCount()) {
        const tHotspot& t = hotspotLib->hotspot(thumbOf(page));
        if (!t.hidden) graphicsLib->drawCellClipped(cell, t.x, t.y + thumb_);
    }
}

// --- a load that broke the battle ---------------------------------------------------------

void leaveBattleAfterBrokenLoad() {
    tell(kTextLoadFailed, kSoundFailure);
    if (batInfo) batInfo->quit = 1;
    appState.appMode = APP_MODE_MENU;
    appState.startScreen = 2;
}
