// The two battle state blocks that no single object owns: `interf`, the local
// machine's battle interface state, and `batInfo`, the battle information
// block (speed control, the protocol statistics copy, wind, frame counters,
// pause, the object tick limit, the missile list, the phase counters).
// Battle set-up allocates and fills both; they live until the battle closes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "battle/commands/command_messages.h"
#include "net/protocol.h"
#include "objects/order.h"
#include "world/life/object_creation.h"  // kMaxMissiles

#pragma pack(push, 1)
// 406 bytes: saved whole in a saved game. Synchronised: speed fields, wind,
// pause, tick limit, missiles, phase counters. Local: the frame-rate fields,
// `netStats` and `quit`.
struct tBatInfo {
    int32_t speedRequests[16];  // index player + 8 x controller: speed 0..4 asked for, -1 none
    int32_t effectiveSpeed;     // lowest of the configured speed and every request
    int32_t fpsClass;           // 0 slow, 1 normal, 2 fast
    int32_t fpsClassTime;
    int32_t fpsClassStamp;
    tProtocolStats netStats;
    int32_t quit;
    int32_t windDir;            // 0..15
    int32_t windForce;          // 0..99
    int32_t windDirTarget;
    int32_t windForceTarget;
    int32_t windDirDelay;
    int32_t windForceDelay;
    int32_t fpsWindowStart;
    int32_t fpsFrames;
    int32_t fps;
    int32_t fpsMin;             // starts at 1000
    int32_t fpsMax;
    int32_t fpsWindows;
    int32_t fpsSum;
    int32_t frameCount;
    int32_t stepCount;
    int32_t filmStep;
    int32_t paused;
    int32_t pausingPlayer;      // 8 none
    int32_t pausingController;
    int32_t pauseTick;          // turn of the last charge of the pause allowance
    int32_t tickLimit;          // objects advance only while tickObjAtual <= this
    int32_t missileCount;       // at most 8
    uint16_t missileIds[8];
    int32_t missileMarks[8];
    int32_t stepPhase;          // 0..31
    int32_t phaseSlow;          // 0..15, every 32 steps
    int32_t phaseAnim;          // 0..15, every 4 steps
    int32_t phaseFast;          // 0..15, every 2 steps
    int32_t targetQuarter;      // 0..3, once per turn
    int32_t countTo32;
    int32_t countTo2;
    int32_t countTo4;
    int32_t lastFrameTime;
};
#pragma pack(pop)
static_assert(sizeof(tBatInfo) == 406);
static_assert(offsetof(tBatInfo, effectiveSpeed) == 64);
static_assert(offsetof(tBatInfo, netStats) == 80);
static_assert(offsetof(tBatInfo, quit) == 230);
static_assert(offsetof(tBatInfo, windDir) == 234);
static_assert(offsetof(tBatInfo, fpsWindowStart) == 258);
static_assert(offsetof(tBatInfo, frameCount) == 286);
static_assert(offsetof(tBatInfo, paused) == 298);
static_assert(offsetof(tBatInfo, tickLimit) == 314);
static_assert(offsetof(tBatInfo, missileCount) == 318);
static_assert(offsetof(tBatInfo, missileIds) == 322);
static_assert(offsetof(tBatInfo, missileMarks) == 338);
static_assert(offsetof(tBatInfo, stepPhase) == 370);
static_assert(offsetof(tBatInfo, countTo32) == 390);
static_assert(offsetof(tBatInfo, lastFrameTime) == 402);

constexpr int32_t kBatInfoBytes = 406;
constexpr int32_t kNoPausingPlayer = 8;

// The values set-up starts from before it fills the wind and the speed:
// every request -1, no pause (player 8), `fpsMin` 1000, the tick limit at the
// largest int32, everything else 0.
void resetBatInfo(tBatInfo& info);
// The saved form: the 406 bytes field by field.
void writeBatInfo(const tBatInfo& info, uint8_t out[kBatInfoBytes]);
// 1 and `info` filled when `length` is 406 and every synchronised field is in
// its range (speeds, wind, pause, missile count and ids' marks, phases); else
// 0 and `info` untouched.
int readBatInfo(const uint8_t* data, int32_t length, tBatInfo& info);

// --- the interface block ----------------------------------------------------------
#pragma pack(push, 1)
// A remembered building under the cursor (15 bytes).
struct tGhostHit {
    uint8_t owner;
    int32_t type;
    uint8_t cellX;
    uint8_t cellY;
    int16_t pixelX;
    int16_t pixelY;
    int32_t verticalOffset;
};
#pragma pack(pop)
static_assert(sizeof(tGhostHit) == 15);

using tColourTable = uint16_t[256];

// The local machine's view; only the five cheat and debug flags and
// `attackAlertTime` are synchronised and saved (the saved game stores them
// field by field, so this block has no byte layout of its own).
struct tInterf {
    tColourTable symbolColoursHighlighted[8];
    tColourTable symbolColoursNormal;
    tColourTable symbolColoursPressed[8];
    tColourTable whiteTextColours[8];
    tColourTable yellowTextColours;
    tColourTable redTextColours;
    tColourTable greenTextColours;
    tColourTable symbolColoursDisabled;
    uint16_t minimapFrameColour;
    tOrder pendingOrder;
    tSystemMsg pendingSystemCommand;
    int32_t pendingMarkerKind;
    int32_t interfaceMode;
    int32_t previousMode;
    int32_t boxDragging;
    int32_t boxArmed;
    int32_t boxSelectEnabled;
    int32_t boxAnchorX, boxAnchorY;
    int32_t boxCursorX, boxCursorY;
    int32_t orderMode;
    int32_t minimapPressUsed;
    int32_t selectionKind;
    uint16_t selectionSingle;
    uint16_t selectionIds[kMaxSelection];
    int32_t selectionCount;
    uint16_t partnerIds[kMaxSelection];
    int32_t partnerCount;
    int32_t clickTimer;
    int32_t clickTime;
    uint16_t lastClickedId;
    uint16_t hoverObject;
    int32_t menuState;
    int32_t menuPage;
    int32_t nextMenuPage;
    int32_t menuTop, menuTargetTop;
    int32_t menuFirstHotspot, menuLastHotspot;
    int32_t menuSlideTime;
    int32_t gameSpeed;
    int32_t gameSpeedHeld;
    int32_t saveDialogQuestion;
    int32_t screenshotRequested;
    int32_t filmCaptureOn;
    int32_t panelOffset;
    int32_t panelSlideState;
    int32_t panelHiddenByPlayer;
    int32_t panelSlideTime;
    int32_t placementActive;
    int32_t placementCursorX, placementCursorY;
    int32_t buildType;
    int32_t debugOverlayMode;
    int32_t objectDebugEnabled;
    int32_t revealMap;
    int32_t fogOfWar;
    int32_t ownUnitsInvulnerable;
    int32_t fastOwnWork;
    int32_t attackAlertTime[8];
    int32_t advisoryTick;
    int32_t pauseBlinkTime, pauseBlinkOn;
    int32_t hoverGhostActive;
    tGhostHit hoverGhost;
    uint8_t selectVoiceCursor[52];
    uint8_t orderVoiceCursor[52];
    uint8_t attackVoiceCursor[52];
};

// The interface's pending commands as the send road takes them.
tPendingCommands pendingCommandsOf(tInterf& block);

extern tInterf* interf;
extern tBatInfo* batInfo;
