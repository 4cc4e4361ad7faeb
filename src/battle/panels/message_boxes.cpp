// The message box queue: posting boxes, the answer check every machine runs,
// withdrawing boxes, the countdown and the buttons' commands.
#include "battle/panels/message_boxes.h"

#include <cstdio>
#include <cstring>

#include "base/app_state.h"
#include "base/byte_codec.h"
#include "base/string_table.h"
#include "battle/commands/bat_info.h"
#include "battle/commands/command_messages.h"
#include "battle/commands/system_command_road.h"
#include "engine/sound_manager.h"
#include "objects/object.h"
#include "world/economy/research_advice.h"
#include "world/economy/research_tree.h"
#include "world/player_table.h"

cMessageBoxQueue* messageBoxes = nullptr;

namespace {

// Counted in calls of tick() and only while the box is open, so time spent waiting in the queue
// does not count.
constexpr int32_t kGameBoxCountdown = 150;
constexpr int32_t kResearchPicture = 53, kSpyPicture = 54;
// Pictures from a map: the emblem, the unit symbols 1..51, or artwork cells
// from 52 on; anything else shows the emblem.
constexpr int32_t kLastPicture = 99;
constexpr int32_t kResultsScreen = 17;
// The first and last are bases: kinds 1..3 take titles 299..301, and a result is added to 303. All
// spy kinds share 302.
constexpr int32_t kTitleResearchDone = 299, kTitleSpy = 302, kTitleResult = 303;
constexpr int32_t kResultSoundWon = 298, kResultSoundOther = 299;
constexpr int32_t kLabHuman = 19, kLabRobot = 44, kIntelHuman = 21, kIntelRobot = 46;
constexpr int kKeyLabHuman = 1, kKeyLabRobot = 4;

const char* boxString(int32_t n) { return strings ? (*strings)[n] : ""; }

// Cuts a text that is too long, always ends it with a zero, and takes null as empty.
void copyBoxText(char* dest, size_t size, const char* src) { std::snprintf(dest, size, "%s", src ? src : ""); }

uint8_t localSender() { return players ? senderByteOf(players->localPlayer(), players->localController()) : 0; }

int32_t boxLabKind(uint16_t object) {
    const int32_t type = objectPool[object].tipo;
    return type == kIntelHuman || type == kIntelRobot ? 1 : 0;
}

// A research centre of the local player for the idle-lab advice: side 1 looks
// at its own centre first.
uint16_t localLab() {
    const tPlayerState* s = players ? players->state(PLAYER_LOCAL) : nullptr;
    const tPlayerInfo* info = players ? players->info(PLAYER_LOCAL) : nullptr;
    if (!s || !info) return 0;
    const int first = info->side == 1 ? kKeyLabRobot : kKeyLabHuman;
    const int second = info->side == 1 ? kKeyLabHuman : kKeyLabRobot;
    // Falls back to the other side's kind of centre. A 0 means there is none, and post() then
    // drops the idle-lab advice.
    return s->keyBuildings[first] ? s->keyBuildings[first] : s->keyBuildings[second];
}

}  // namespace

void cMessageBoxQueue::reset() {
    // The services and the layout numbers outlive a reset. layoutMode_ does not, so the next
    // update() lays the panel out again before anything opens.
    const tMessageBoxServices services = services_;
    const tLayout layout = layout_;
    std::memset(expected_, 0, sizeof expected_);
    nextSerial_ = count_ = 0;
    state_ = BOXST_IDLE;
    resultPending_ = 0;
    resultLeft_ = false;
    y_ = targetY_ = slideStamp_ = 0;
    layoutMode_ = kNoLayout;
    scriptTitle_[0] = nextScriptTitle_[0] = 0;
    useNextTitle_ = 0;
    for (tMessageBox& b : boxes_) b = tMessageBox();
    services_ = services;
    layout_ = layout;
}

int cMessageBoxQueue::measure(int font, const char* s) const {
    if (services_.textWidth) return services_.textWidth(font, s);
    // With no measure every text has width 0, so lines break by their byte limit rather than by
    // pixels until layout() wraps them again.
    return 0;
}

// Clears whatever an earlier box left in the slot. The count is not touched: the caller raises it
// once the box is filled.
tMessageBox* cMessageBoxQueue::newBox(int32_t slot) {
    tMessageBox& b = boxes_[slot];
    b = tMessageBox();
    return &b;
}

void cMessageBoxQueue::finishPost(tMessageBox& box) {
    // The text and the wrap width must be set before this call. The serial is given last, so a
    // post that was refused earlier uses none and the numbers stay without gaps.
    wrapText(box.text, box, box.wrapWidth);
    box.serial = nextSerial_++;
}

// Fills a box in the first free slot. A refusal returns the count unchanged: for a full queue, a
// kind outside 1..10, muted research or built boxes, or idle-lab advice with no centre.
int cMessageBoxQueue::post(int32_t kind, uint16_t object, int32_t value, int32_t bodyText) {
    if (count_ >= kMessageBoxSlots) return count_;
    if (kind < BOX_RESEARCH_DONE || kind > BOX_SPY_LAST) return count_;
    const tPlayerState* own = players ? players->state(PLAYER_LOCAL) : nullptr;
    // Muting covers only finished research and finished buildings; the idle-lab advice still
    // comes.
    if ((kind == BOX_RESEARCH_DONE || kind == BOX_BUILT) && own && own->boxesMuted) return count_;
    if (kind == BOX_IDLE_LAB && object == 0) object = localLab();
    if (kind == BOX_IDLE_LAB && object == 0) return count_;
    tMessageBox& b = *newBox(count_);
    b.kind = kind;
    b.object = object;
    b.value = value;
    b.countdown = kGameBoxCountdown;
    const int g = groupOf(kind);
    b.titleX = layout_.titleXOf[g];
    b.wrapWidth = layout_.wrapOf[g];
    if (g == 0) {
        copyBoxText(b.title, sizeof b.title, boxString(kTitleResearchDone + kind - 1));
        b.picture = kResearchPicture;
        b.research = bestResearch(objectPool[object].player, boxLabKind(object));
        for (int32_t id : {BOXBTN_RESEARCH, BOXBTN_AUTO_RESEARCH, BOXBTN_GO_TO_LAB, BOXBTN_CLOSE}) b.buttons[b.buttonCount++] = id;
    } else {
        copyBoxText(b.title, sizeof b.title, boxString(kTitleSpy));
        b.picture = kSpyPicture;
        // This puts the ally buttons into the list ahead of the two common ones.
        if (kind == BOX_SPY_REPORT) fillSpyReport(b);
        for (int32_t id : {BOXBTN_GO_TO_CENTRE, BOXBTN_CLOSE}) b.buttons[b.buttonCount++] = id;
    }
    // The body names the suggested research, so b.research has to be set before this.
    composeBody(b, bodyText);
    finishPost(b);
    return ++count_;
}

int cMessageBoxQueue::postScript(int32_t picture, const char* body, int32_t countdown, int32_t choiceA,
                                 int32_t choiceB) {
    if (count_ >= kMessageBoxSlots) return count_;
    tMessageBox& b = *newBox(count_);
    b.kind = BOX_SCRIPT;
    // Zero or less means no time limit; tick() leaves a box with kNoCountdown alone.
    b.countdown = countdown > 0 ? countdown : kNoCountdown;
    copyBoxText(b.title, sizeof b.title, useNextTitle_ ? nextScriptTitle_ : scriptTitle_);
    // The one-time title is used up here. A post refused by a full queue returned earlier, so the
    // title then stays for the next script box.
    useNextTitle_ = 0;
    b.picture = picture >= 0 && picture <= kLastPicture ? picture : 0;
    b.titleX = layout_.titleXOf[2];
    b.wrapWidth = layout_.wrapOf[2];
    b.choiceA = choiceA;
    b.choiceB = choiceB;
    // A second choice brings two choice buttons. With choiceA alone the box has just its close
    // button, and onButton() sends choiceA when it is pressed.
    if (choiceB) {
        b.buttons[b.buttonCount++] = BOXBTN_CHOICE_A;
        b.buttons[b.buttonCount++] = BOXBTN_CHOICE_B;
        b.answerKind = 2;
    } else {
        b.buttons[b.buttonCount++] = BOXBTN_CLOSE;
        b.answerKind = choiceA ? 1 : 0;
    }
    copyBoxText(b.text, sizeof b.text, body);
    finishPost(b);
    return ++count_;
}

// Unlike the other posts this one is never refused: it overwrites the waiting boxes and so finds
// room in a full queue.
int cMessageBoxQueue::postResult(int32_t picture, const char* body, int32_t result) {
    resultPending_ = 1;
    const bool shown = count_ > 0 && boxes_[0].shown;
    // The boxes waiting behind lose their serials, so the result box's follows
    // the shown one (or, with none shown, takes the first waiting one's).
    if (shown) nextSerial_ = boxes_[0].serial + 1;
    else if (count_ > 0) nextSerial_ = boxes_[0].serial;
    const int32_t slot = shown ? 1 : 0;
    tMessageBox& b = *newBox(slot);
    count_ = slot + 1;
    b.kind = BOX_RESULT;
    b.countdown = kNoCountdown;
    b.picture = picture >= 0 && picture <= kLastPicture ? picture : 0;
    copyBoxText(b.title, sizeof b.title, boxString(kTitleResult + result));
    b.titleX = layout_.titleXOf[2];
    b.wrapWidth = layout_.wrapOf[2];
    b.buttons[b.buttonCount++] = BOXBTN_CLOSE;
    copyBoxText(b.text, sizeof b.text, body);
    finishPost(b);
    if (soundManager) {
        soundManager->stopMusic();
        soundManager->playSound(result == 0 ? kResultSoundWon : kResultSoundOther, -1);
    }
    return count_;
}

void cMessageBoxQueue::setScriptTitle(const char* title, bool persistent) {
    if (persistent) {
        copyBoxText(scriptTitle_, sizeof scriptTitle_, title);
        return;
    }
    copyBoxText(nextScriptTitle_, sizeof nextScriptTitle_, title);
    useNextTitle_ = 1;
}

int cMessageBoxQueue::acceptAnswer(int32_t sequence, int32_t player) {
    // The player comes from a peer's command: only the eight seats have a count.
    if (player < 0 || player >= 8 || sequence != expected_[player]) return 0;
    // A count of 3 accepts serial 3 once and becomes 4. A second command with serial 3, such as a
    // click crossing with the countdown's answer, then returns 0.
    ++expected_[player];
    return 1;
}

void cMessageBoxQueue::closeCurrent() {
    // The range test relies on the order of BoxState. An idle panel, or one already on its way
    // out, is left alone, so a repeated close does not start a second slide.
    if (state_ < BOXST_OPENING || state_ > BOXST_OPEN) return;
    state_ = BOXST_CLOSING;
}

void cMessageBoxQueue::removeAt(int n) {
    for (int k = n; k + 1 < count_; ++k) {
        boxes_[k] = boxes_[k + 1];
        // The serials close up as well. With 4, 5 and 6 queued, removing 5 turns 6 into 5 and the
        // next serial from 7 into 6. A gap would stop the queue, since no box would match the
        // expected answer 5.
        --boxes_[k].serial;
    }
    --nextSerial_;
    --count_;
}

void cMessageBoxQueue::withdrawAbout(int32_t group, uint16_t object) {
    auto inGroup = [group](int32_t kind) {
        return group == 1 ? kind >= BOX_RESEARCH_DONE && kind <= BOX_IDLE_LAB
                          : group == 2 && kind >= BOX_SPY_REPORT && kind <= BOX_SPY_LAST;
    };
    // Going from the back keeps the entries not yet looked at in place when one is removed. The
    // head is left out of the loop, because a shown box must go through an answer command for its
    // serial to be counted.
    for (int n = count_ - 1; n >= 1; --n)
        if (inGroup(boxes_[n].kind) && boxes_[n].object == object) removeAt(n);
    if (count_ > 0 && boxes_[0].shown && inGroup(boxes_[0].kind) && boxes_[0].object == object) send(CMD_BOX_CLOSE, 0);
}

void cMessageBoxQueue::send(uint8_t code, uint8_t value) {
    uint8_t bytes[kSystemMsgBytes] = {};
    bytes[0] = code;
    bytes[1] = value;
    bytes[2] = localSender();
    // The serial fills bytes 3 to 6 in little-endian order, after code, value and sender, which
    // makes the length 7.
    storeLe<int32_t>(bytes + 3, boxes_[0].serial);
    deliver(bytes, 7);
}

void cMessageBoxQueue::sendResearch(bool automatic) {
    const tMessageBox& b = boxes_[0];
    uint8_t bytes[kSystemMsgBytes] = {};
    bytes[0] = automatic ? CMD_AUTO_RESEARCH : CMD_RESEARCH;
    bytes[1] = localSender();
    storeLe<uint16_t>(bytes + 2, b.object);
    storeLe<uint16_t>(bytes + 4, uint16_t(b.research));
    storeLe<int32_t>(bytes + 6, b.serial);
    // The length is 1 + 1 + 2 + 2 + 4 = 10: code, sender, object, research and serial.
    deliver(bytes, 10);
}

// The answers go the road of every system command: the pending one.
void cMessageBoxQueue::deliver(const uint8_t* bytes, int32_t length) {
    if (services_.sendCommand) services_.sendCommand(bytes, length);
    else placeSystemCommand(bytes, length);
}

// With a result waiting, a box whose default sends nothing is closed, or the
// result box would never open.
void cMessageBoxQueue::defaultAnswer() {
    const tMessageBox& b = boxes_[0];
    // A box without choices is closed. Otherwise the second choice is the default and the first is
    // used only when there is no second.
    if (b.answerKind == 0) send(CMD_BOX_CLOSE, 0);
    else if (b.choiceB) send(CMD_BOX_CHOICE, uint8_t(b.choiceB));
    else if (b.choiceA) send(CMD_BOX_CHOICE, uint8_t(b.choiceA));
    else if (resultPending_) send(CMD_BOX_CLOSE, 0);
}

void cMessageBoxQueue::tick() {
    if (state_ != BOXST_OPEN || count_ == 0) return;
    tMessageBox& b = boxes_[0];
    if (resultPending_) {
        // The countdown of 0 marks a box already answered, so it is not answered again on the
        // turns before it closes. The result box itself has to be left by the player.
        if (b.kind == BOX_RESULT || b.countdown == 0) return;
        b.countdown = 0;
        defaultAnswer();
        return;
    }
    if (b.countdown == kNoCountdown || b.countdown == 0) return;
    // The answer goes out on the step from 1 to 0. From then on the test above returns at once.
    if (--b.countdown > 0) return;
    defaultAnswer();
}

// Apart from leaving the result box, a button only sends a command and changes nothing in the
// queue itself.
void cMessageBoxQueue::onButton(int32_t hotspot) {
    if (state_ != BOXST_OPEN || count_ == 0) return;
    const tMessageBox& b = boxes_[0];
    switch (hotspot) {
    case BOXBTN_RESEARCH:
        if (b.research > 0) sendResearch(false);
        else send(CMD_BOX_CLOSE, 0);
        break;
    case BOXBTN_AUTO_RESEARCH:
        // Without a suggestion this button sends nothing, unlike the one above, which then closes
        // the box.
        if (b.research > 0) sendResearch(true);
        break;
    case BOXBTN_GO_TO_LAB:
    case BOXBTN_GO_TO_CENTRE:
        send(CMD_BOX_CLOSE, 0);
        break;
    case BOXBTN_CLOSE:
        if (b.kind == BOX_RESULT) {
            // The result box is left locally, without a command: the battle is told to quit and
            // the menu starts at the results screen.
            resultLeft_ = true;
            if (batInfo) batInfo->quit = 1;
            appState.appMode = APP_MODE_MENU;
            appState.startScreen = kResultsScreen;
        } else if (b.answerKind) {
            send(CMD_BOX_CHOICE, uint8_t(b.choiceA));
        } else {
            send(CMD_BOX_CLOSE, 0);
        }
        break;
    case BOXBTN_CHOICE_A:
        send(CMD_BOX_CHOICE, uint8_t(b.choiceA));
        break;
    case BOXBTN_CHOICE_B:
        send(CMD_BOX_CHOICE, uint8_t(b.choiceB));
        break;
    default:
        break;
    }
}
