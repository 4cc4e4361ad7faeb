// The attack and friendship matrix inline, and one actor's view of it for the
// searches that ask it of many objects in a row (target choice, calls for
// help): the actor's class and owner are read once per search.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>

#include "objects/object.h"
#include "world/mirror_check.h"
#include "world/player_table.h"
#include "world/sight/targeting.h"

namespace targetrules {

constexpr uint16_t kCritterType = 50;
constexpr uint16_t kDisguisedCritterType = 51;
constexpr uint16_t kFlagType = 62;

// Rows: the acting object's class; columns: the other object's class.
inline constexpr uint8_t kRules[kTargetClasses][kTargetClasses] = {
    {1, 1, 1, 1, 1, 0},
    {1, 3, 4, 4, 1, 3},
    {1, 4, 4, 4, 1, 4},
    {1, 4, 4, 5, 1, 5},
    {1, 1, 1, 1, 1, 1},
    {0, 3, 4, 5, 1, 3},
};

inline int classOf(const tObject& o) {
    const uint16_t type = o.tipo;
    if (type == kDisguisedCritterType) return TCLASS_TAME;
    if (type == kFlagType) return TCLASS_NEUTRAL;
    const bool ownedByPlayer = o.player < kMaxPlayers;
    if (type == kCritterType) {
        const bool provoked = o.get<uint8_t>(OFS_CRITTER_MARK) != 0;
        if (!ownedByPlayer) return provoked ? TCLASS_HOSTILE_WILD : TCLASS_NEUTRAL;
        return provoked ? TCLASS_HOSTILE_OWNED : TCLASS_TAME;
    }
    // An owner byte above 8 cannot come from a checked record; it reads as
    // the neutral owner, which no rule lets attack or be attacked.
    return ownedByPlayer ? TCLASS_PLAYER : TCLASS_NEUTRAL;
}

// The relation is read only for the matrix values that depend on it.
inline bool needsRelation(int value) { return value >= 3; }

inline uint8_t relationOf(int32_t a, int32_t b) { return players ? players->relation(a, b) : STATUS_NEUTRAL; }

inline bool mayAttack(int value, uint8_t relation) {
    switch (value) {
    case 0: return true;
    case 3: return relation == STATUS_ENEMY;
    case 5: return relation != STATUS_ALLY;
    default: return false;
    }
}

inline bool allied(int value, uint8_t relation) {
    switch (value) {
    case 2: return true;
    case 3:
    case 4:
    case 5: return relation == STATUS_ALLY;
    default: return false;
    }
}

// Two rules' signatures alike: twelve bytes as two words, where the library
// compare would be a call for each of the many reads that find their list
// current.
inline bool sameSignature(const std::array<uint8_t, 12>& a, const std::array<uint8_t, 12>& b) {
    uint64_t a8, b8;
    uint32_t a4, b4;
    std::memcpy(&a8, a.data(), 8);
    std::memcpy(&b8, b.data(), 8);
    std::memcpy(&a4, a.data() + 8, 4);
    std::memcpy(&b4, b.data() + 8, 4);
    return a8 == b8 && a4 == b4;
}

// What an actor (an object, or a player acting as one of its objects) may do
// to other objects; the same answers as canAttack and isAllied.
class cActorRules {
public:
    explicit cActorRules(const tObject& actor) : cActorRules(classOf(actor), actor.player) {}
    cActorRules(int actorClass, int32_t player) : class_(actorClass), player_(player) {
        signature_[0] = uint8_t(class_);
        signature_[1] = uint8_t(player_);
    }

    // Inline: searches ask it of every object they pass; the rare objects
    // that are not plain take the out-of-line road.
    [[gnu::always_inline]] bool mayAttack(const tObject& other) const {
        return plain(other) ? (plainAttack_ >> other.player) & 1 : askMayAttack(other);
    }
    [[gnu::always_inline]] bool allied(const tObject& other) const {
        return plain(other) ? (plainAllied_ >> other.player) & 1 : askAllied(other);
    }
    int32_t player() const { return player_; }
    // All that the answers of a kept actor depend on besides the other
    // object: its class, its owner and the kept relations. Two actors with
    // equal signatures answer every object alike.
    // Kept beside the answers: the guard lists compare it at every insert.
    const std::array<uint8_t, 12>& signature() const { return signature_; }
    // After keepRelations: bit p set when a plain object of owner byte p is
    // a friend.
    uint16_t plainAllies() const { return plainAllied_; }
    // After keepRelations: bit p set when a plain object of owner byte p may
    // be attacked.
    uint16_t plainAttacks() const { return plainAttack_; }

    // The signature these rules take from keepRelations, read without
    // working out their answers.
    std::array<uint8_t, 12> keptSignature() const {
        uint8_t kept[kKeptOwners];
        readRelations(kept);
        std::array<uint8_t, 12> signature = signature_;
        signature[2] = 1;
        std::memcpy(&signature[3], kept, kKeptOwners);
        return signature;
    }

    // Reads the owner's relation to each owner byte 0..8 once, for an actor
    // that asks about many objects while nothing changes the stances.
    // Every guard that lists an object and every searcher keeps them, so
    // the actor's row is read once and the rule of each class once.
    void keepRelations() {
        // Built in locals: byte stores into the members could alias the
        // player table and make every relation read it afresh.
        uint8_t kept[kKeptOwners];
        readRelations(kept);
        // The answers follow from the class and the relations alone, and the
        // stances rarely change: most searches find them in the memo of
        // their class and owner.
        const tPlainAnswers answers = memoAnswers(kept);
        VESKARN_MIRROR_CHECK(answers == plainAnswers(kept), "the kept answers of an actor's class and relations");
        std::memcpy(kept_, kept, kKeptOwners);
        std::memcpy(&signature_[3], kept, kKeptOwners);
        signature_[2] = 1;
        relationsKept_ = true;
        plainAttack_ = answers.attack;
        plainAllied_ = answers.allies;
        plainOwners_ = kKeptOwners;
    }

private:
    static constexpr int kKeptOwners = kMaxPlayers + 1;
    static_assert(kKeptOwners + 3 <= 12, "the signature holds the kept relations");

    struct tPlainAnswers {
        uint16_t attack = 0, allies = 0;
        bool operator==(const tPlainAnswers&) const = default;
    };
    // The answers last worked out for one class and owner, and the relations
    // they were worked out from.
    struct tAnswersMemo {
        int32_t player = -1;
        int actorClass = -1;
        uint8_t kept[kKeptOwners] = {};
        tPlainAnswers answers;
    };
    // One slot per class and low owner bits; a slot holds one owner at a
    // time. Per thread: machines of one process may run on their own threads.
    static tAnswersMemo& memoSlot(int actorClass, int32_t player) {
        static thread_local tAnswersMemo memo[kTargetClasses][kMaxPlayers];
        return memo[actorClass][uint32_t(player) % kMaxPlayers];
    }
    // plainAnswers from the memo of this class and owner when it was worked
    // out from these relations; otherwise worked out and kept there.
    tPlainAnswers memoAnswers(const uint8_t kept[kKeptOwners]) const {
        tAnswersMemo& m = memoSlot(class_, player_);
        if (m.player == player_ && m.actorClass == class_ && std::memcmp(m.kept, kept, kKeptOwners) == 0)
            return m.answers;
        m.player = player_;
        m.actorClass = class_;
        std::memcpy(m.kept, kept, kKeptOwners);
        m.answers = plainAnswers(kept);
        return m.answers;
    }
    // Both answers for every owner of a plain object (the class follows
    // from the owner alone), one bit per owner: the players' owner bytes
    // share one rule, the neutral owner's is its own.
    tPlainAnswers plainAnswers(const uint8_t kept[kKeptOwners]) const {
        uint16_t enemies = 0, friends = 0;
        for (int p = 0; p < kKeptOwners; ++p) {
            enemies = uint16_t(enemies | (kept[p] == STATUS_ENEMY ? 1u << p : 0u));
            friends = uint16_t(friends | (kept[p] == STATUS_ALLY ? 1u << p : 0u));
        }
        constexpr uint16_t kPlayers = (1u << kMaxPlayers) - 1, kNeutral = 1u << kMaxPlayers;
        const int ofPlayer = kRules[class_][TCLASS_PLAYER], ofNeutral = kRules[class_][TCLASS_NEUTRAL];
        tPlainAnswers a;
        a.attack = uint16_t((attackBits(ofPlayer, enemies, friends) & kPlayers) |
                            (attackBits(ofNeutral, enemies, friends) & kNeutral));
        a.allies = uint16_t((alliedBits(ofPlayer, friends) & kPlayers) | (alliedBits(ofNeutral, friends) & kNeutral));
        return a;
    }
    // relationOf(player_, p) for every kept owner p.
    // An owner byte without a row (the neutral owner 8 among them) has no
    // stance: neutral, as relationOf answers.
    // The neutral owner's byte is set here: the table fills only the bytes
    // of its players' rows, which in a full battle leaves none to fill.
    void readRelations(uint8_t kept[kKeptOwners]) const {
        static_assert(kKeptOwners == kMaxPlayers + 1, "the owner past the players' rows is the neutral one");
        if (!players) {
            std::memset(kept, STATUS_NEUTRAL, kKeptOwners);
            return;
        }
        players->relationsOf(player_, kept, kMaxPlayers);
        kept[kMaxPlayers] = STATUS_NEUTRAL;
    }
    // mayAttack and allied of a matrix value for the owners whose relation
    // is an enemy's (`enemies`) or an ally's (`friends`), one bit per owner;
    // a value that reads no relation answers alike for every owner.
    static uint16_t attackBits(int v, uint16_t enemies, uint16_t friends) {
        switch (v) {
        case 0: return 0xFFFF;
        case 3: return enemies;
        case 5: return uint16_t(~friends);
        default: return 0;
        }
    }
    static uint16_t alliedBits(int v, uint16_t friends) {
        switch (v) {
        case 2: return 0xFFFF;
        case 3:
        case 4:
        case 5: return friends;
        default: return 0;
        }
    }
    // An object whose class classOf reads from its owner alone: not a critter
    // nor the flag, with an owner byte the kept relations cover.
    bool plain(const tObject& o) const {
        static_assert((kCritterType | 1) == kDisguisedCritterType);
        const uint16_t type = o.tipo;
        return o.player < plainOwners_ && (type | 1) != kDisguisedCritterType && type != kFlagType;
    }
    uint8_t relationTo(uint8_t owner) const {
        return relationsKept_ && owner < kKeptOwners ? kept_[owner] : relationOf(player_, owner);
    }
    [[gnu::noinline]] bool askMayAttack(const tObject& other) const { return ask(other, targetrules::mayAttack); }
    [[gnu::noinline]] bool askAllied(const tObject& other) const { return ask(other, targetrules::allied); }
    template <class F>
    bool ask(const tObject& other, F&& rule) const {
        const int v = kRules[class_][classOf(other)];
        return rule(v, needsRelation(v) ? relationTo(other.player) : uint8_t(STATUS_NEUTRAL));
    }
    int class_;
    int32_t player_;
    bool relationsKept_ = false;
    uint8_t kept_[kKeptOwners] = {};
    uint16_t plainAttack_ = 0, plainAllied_ = 0;
    uint8_t plainOwners_ = 0;  // owner bytes below this take the bits: none until kept
    std::array<uint8_t, 12> signature_{};
};

}  // namespace targetrules
