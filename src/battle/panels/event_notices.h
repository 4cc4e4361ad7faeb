// What the local player is told when the world finishes something or takes
// something: a unit produced, a building completed, a lab stopped or done, a
// flag taken, a missile launched, a critter appearing. Each becomes a message
// line, a history entry, a sound or the last event's cell on this machine;
// the world has already decided whom it concerns. Nothing here changes the
// synchronised state.
#pragma once
#include <cstdint>

// The player's volume an interface sound plays at.
constexpr int NOTICEVOL_VOICE = 0;
constexpr int NOTICEVOL_EFFECTS = 1;

class cEventNotices {
public:
    using tInterfaceSoundFn = void (*)(uint16_t sound, int volume);
    using tSoundAtFn = void (*)(uint16_t sound, int x, int y, uint16_t id);

    // How sounds are played (null: the sound manager).
    void setSoundPlayers(tInterfaceSoundFn interfaceSound, tSoundAtFn soundAt) {
        interfaceSound_ = interfaceSound;
        soundAt_ = soundAt;
    }

    // The local player's factory delivered `unit`.
    void unitProduced(uint16_t factory, uint16_t unit);
    // The local player bought `unit` at the market `building`: no line, the
    // building's cell as the last event and the type's sound.
    void unitBought(uint16_t building, uint16_t unit);
    // The local player's building is complete; `text` opens its line. A
    // research centre also asks, in a box, what to research first.
    void buildingCompleted(uint16_t building, int32_t text);
    // The local player's lab stopped after `research`: a box offers the next.
    void labStopped(uint16_t lab, int32_t research);
    // The local player's lab completed `research`; `goesOn` when it took a
    // next step.
    void researchCompleted(uint16_t lab, int32_t research, bool goesOn);
    // A flag was taken: every player hears whose.
    void flagTaken(uint16_t flag);
    // A missile was launched by `player` (PLAYER_LOCAL: the local one).
    void missileLaunched(int32_t player);
    // A critter appeared: its appearance sound at its cell.
    void critterAppeared(uint16_t unit);

private:
    void playInterfaceSound(uint16_t sound, int volume) const;

    tInterfaceSoundFn interfaceSound_ = nullptr;
    tSoundAtFn soundAt_ = nullptr;
};

// The battle's notices (one per program: they speak to the local player).
cEventNotices& eventNotices();
