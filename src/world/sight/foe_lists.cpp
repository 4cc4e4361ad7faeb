// The attackable entries kept beside each guard's in-range list, in step with
// the list, so target choice reads only the records of objects it may attack.
#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>

#include "objects/object.h"
#include "world/mirror_check.h"
#include "world/sight/lista.h"
#include "world/sight/target_rules.h"
#include "world/sight/targeting.h"

static_assert(kTargetClasses * 256 <= 256 * 8, "a batch key indexes batchSlot_");

namespace {

// The first of the entries (in order of place) whose place is not before
// `at`, e.size() when there is none: std::lower_bound without a branch on
// each compare. The place sought lies anywhere in the list, so a branching
// search mispredicts about half its compares; here only the loop's length,
// which depends on the count alone, is branched on.
template <class Entry>
size_t firstAtOrPast(const std::vector<Entry>& e, uint16_t at) {
    size_t n = e.size();
    if (n == 0) return 0;
    const Entry* base = e.data();
    while (n > 1) {
        const size_t half = n / 2;
        base += base[half].at < at ? half : 0;
        n -= half;
    }
    return size_t(base - e.data()) + (base->at < at ? 1 : 0);
}

}  // namespace

const targetrules::cActorRules* cLista::batchRulesOf(uint16_t guard) {
    if (rulesBatchDepth_ == 0) return nullptr;
    const tObject& o = objectPool[guard & 0xFFF];
    const int actorClass = targetrules::classOf(o);
    const uint16_t key = uint16_t(actorClass * 256 + o.player);
    if (const uint8_t slot = batchSlot_[key]; slot != 0) {
        const size_t i = slot - 1u;
        VESKARN_MIRROR_CHECK(batchKeys_[i] == key && targetrules::sameSignature(batchRules_[i].signature(), [&] {
                                 targetrules::cActorRules fresh(o);
                                 fresh.keepRelations();
                                 return fresh.signature();
                             }()),
                             "a batch's kept attack rules");
        return &batchRules_[i];
    }
    // Out of line: the many calls that find their rules keep no frame.
    const auto added = [this, key, actorClass, &o]() __attribute__((noinline)) {
        // A batch meets a few classes and owners: past 255 of them the
        // others are kept unindexed, built each time they are asked for.
        if (batchKeys_.size() < 255) batchSlot_[key] = uint8_t(batchKeys_.size() + 1);
        batchKeys_.push_back(key);
        batchRules_.emplace_back(actorClass, o.player);
        batchRules_.back().keepRelations();
        return &batchRules_.back();
    };
    return added();
}

targetrules::cActorRules cLista::keptRulesOf(uint16_t guard) {
    if (const targetrules::cActorRules* kept = batchRulesOf(guard)) return *kept;
    targetrules::cActorRules rules(objectPool[guard & 0xFFF]);
    rules.keepRelations();
    return rules;
}

// Inline: each note beside a list asks it.
[[gnu::always_inline]] inline const targetrules::cActorRules* cLista::rulesOfBuiltList(
    uint16_t guard, std::optional<targetrules::cActorRules>& own) {
    const targetrules::cActorRules* rules = insertRules_ ? insertRules_ : batchRulesOf(guard);
    if (!rules) rules = &own.emplace(keptRulesOf(guard));
    tFoeList& f = foes_[guard & 0xFFF];
    if (targetrules::sameSignature(rules->signature(), f.signature)) return rules;
    f.built = false;
    return nullptr;
}

cLista::cRulesBatch::~cRulesBatch() {
    if (--l_.rulesBatchDepth_ != 0) return;
    for (const uint16_t key : l_.batchKeys_) l_.batchSlot_[key] = 0;
    l_.batchKeys_.clear();
    l_.batchRules_.clear();
}

int cLista::guardOfList(const uint16_t& head) const {
    // std::less orders any two pointers, so the test is sound for a head
    // that lies elsewhere.
    const std::less<const uint16_t*> before;
    if (before(&head, listaGuard) || !before(&head, listaGuard + kGuardObjects)) return -1;
    return int(&head - listaGuard);
}

const std::vector<cLista::tFoe>& cLista::foesOf(uint16_t guard, const targetrules::cActorRules& rules) {
    tFoeList& f = foes_[guard & 0xFFF];
    const tRulesSignature signature = rules.signature();
    if (!f.built || f.epoch != foeEpoch_ || !targetrules::sameSignature(f.signature, signature)) {
        f.entries.clear();
        uint16_t at = 0;
        forEachId(listaGuard[guard & 0xFFF], [&](uint16_t t) {
            if (rules.mayAttack(objectPool[t])) f.entries.push_back({t, at});
            ++at;
        });
        f.length = at;
        f.built = true;
        f.epoch = foeEpoch_;
        f.signature = signature;
    }
    VESKARN_MIRROR_CHECK(foesMatchList(guard, rules), "a guard's attackable entries");
    return f.entries;
}

const std::vector<cLista::tFoe>* cLista::currentFoesOf(uint16_t guard, const tRulesSignature& signature) const {
    const tFoeList& f = foes_[guard & 0xFFF];
    if (!f.built || f.epoch != foeEpoch_ || !targetrules::sameSignature(f.signature, signature)) return nullptr;
    VESKARN_MIRROR_CHECK([&] {
        targetrules::cActorRules rules(objectPool[guard & 0xFFF]);
        rules.keepRelations();
        return targetrules::sameSignature(rules.signature(), signature) && foesMatchList(guard, rules);
    }(),
                         "a guard's attackable entries");
    return &f.entries;
}

bool cLista::foesMatchList(uint16_t guard, const targetrules::cActorRules& rules) const {
    const tFoeList& f = foes_[guard & 0xFFF];
    size_t k = 0;
    uint16_t at = 0;
    bool same = true;
    forEachId(listaGuard[guard & 0xFFF], [&](uint16_t t) {
        if (rules.mayAttack(objectPool[t])) {
            same = same && k < f.entries.size() && f.entries[k].id == t && f.entries[k].at == at;
            ++k;
        }
        ++at;
    });
    return same && k == f.entries.size() && at == f.length;
}

void cLista::noteFoeAppended(const uint16_t& head, uint16_t id, bool atEnd) {
    const int g = guardOfList(head);
    if (g < 0 || !foes_[g].built) return;
    tFoeList& f = foes_[g];
    // An id put into a restored list's gap does not come last: the list is
    // walked afresh at its next use.
    if (!atEnd || f.epoch != foeEpoch_ || !isObjectIdInRange(g)) {
        f.built = false;
        return;
    }
    // Most appends come from an insert, whose rules are at hand: the others
    // find theirs out of line, where the rules they may make keep no frame
    // on the common road.
    if (const targetrules::cActorRules* const rules = insertRules_) {
        if (!targetrules::sameSignature(rules->signature(), f.signature)) {
            f.built = false;
            return;
        }
        if (rules->mayAttack(objectPool[id & 0xFFF])) f.entries.push_back({id, f.length});
        ++f.length;
        return;
    }
    [this, g, id, &f]() __attribute__((noinline)) {
        std::optional<targetrules::cActorRules> own;
        const targetrules::cActorRules* const kept = rulesOfBuiltList(uint16_t(g), own);
        if (!kept) return;
        if (kept->mayAttack(objectPool[id & 0xFFF])) f.entries.push_back({id, f.length});
        ++f.length;
    }();
}

// noteFoeRemoved then noteFoeAppended(head, id, true) for a list whose last
// id took the object's place at `at` and whose end the object now holds:
// the same entries, moved in place rather than erased and inserted.
void cLista::noteFoeMoved(const uint16_t& head, uint16_t id, uint16_t at, uint16_t length) {
    const int g = guardOfList(head);
    if (g < 0 || !foes_[g].built) return;
    tFoeList& f = foes_[g];
    if (id == 0 || length == 0 || length != f.length || f.epoch != foeEpoch_ || !isObjectIdInRange(g)) {
        f.built = false;
        return;
    }
    // Most moves come from an insert, whose rules are at hand: the others
    // find theirs out of line.
    const targetrules::cActorRules* kept = insertRules_;
    if (kept && !targetrules::sameSignature(kept->signature(), f.signature)) {
        f.built = false;
        return;
    }
    const int foe = kept ? int(kept->mayAttack(objectPool[id & 0xFFF])) : [this, g, id]() __attribute__((noinline)) {
        std::optional<targetrules::cActorRules> own;
        const targetrules::cActorRules* const rules = rulesOfBuiltList(uint16_t(g), own);
        return rules ? int(rules->mayAttack(objectPool[id & 0xFFF])) : -1;
    }();
    if (foe < 0) return;
    const bool isFoe = foe != 0;
    std::vector<tFoe>& e = f.entries;
    const auto found = e.begin() + std::ptrdiff_t(firstAtOrPast(e, at));
    const bool wasFoe = found != e.end() && found->at == at;
    if (wasFoe && found->id != id) {
        f.built = false;
        return;
    }
    const uint16_t last = uint16_t(length - 1);
    const tFoe moved{id, last};
    if (at == last) {  // the object was last and stays there
        if (wasFoe && !isFoe) e.pop_back();
        else if (!wasFoe && isFoe) e.push_back(moved);
        return;
    }
    const bool lastWasFoe = !e.empty() && e.back().at == last;
    const size_t k = size_t(found - e.begin());
    if (lastWasFoe) {
        // The last entry comes to place `at`, where the object's entry was
        // or before the entry that followed it.
        const tFoe lastOne{e.back().id, at};
        if (wasFoe) {
            e[k] = lastOne;
            if (isFoe) e.back() = moved;
            else e.pop_back();
        } else {
            std::move_backward(e.begin() + std::ptrdiff_t(k), e.end() - 1, e.end());
            e[k] = lastOne;
            if (isFoe) e.push_back(moved);
        }
    } else if (wasFoe) {
        std::move(e.begin() + std::ptrdiff_t(k) + 1, e.end(), e.begin() + std::ptrdiff_t(k));
        if (isFoe) e.back() = moved;
        else e.pop_back();
    } else if (isFoe) {
        e.push_back(moved);
    }
}

// The list put its last id into the removed one's place.
void cLista::noteFoeRemoved(const uint16_t& head, uint16_t id, uint16_t at, uint16_t length) {
    const int g = guardOfList(head);
    if (g < 0 || !foes_[g].built) return;
    tFoeList& f = foes_[g];
    if (id == 0 || length == 0 || length != f.length) {
        f.built = false;
        return;
    }
    std::vector<tFoe>& e = f.entries;
    const auto removed = e.begin() + std::ptrdiff_t(firstAtOrPast(e, at));
    if (removed != e.end() && removed->at == at) {
        if (removed->id != id) {
            f.built = false;
            return;
        }
        e.erase(removed);
    }
    const uint16_t last = uint16_t(length - 1);
    if (at != last && !e.empty() && e.back().at == last) {
        tFoe moved = e.back();
        e.pop_back();
        moved.at = at;
        e.insert(e.begin() + std::ptrdiff_t(firstAtOrPast(e, at)), moved);
    }
    f.length = last;
}

void cLista::forgetFoes(const uint16_t& head) {
    const int g = guardOfList(head);
    if (g < 0) return;
    // An empty list has no attackable entry under any rules; the signature
    // stays, so the entries a rescan inserts are kept in step at once.
    tFoeList& f = foes_[g];
    f.entries.clear();
    f.length = 0;
    f.built = true;
    f.epoch = foeEpoch_;
}

void cLista::forgetAllFoes() {
    for (tFoeList& f : foes_) {
        f.entries.clear();
        f.built = false;
    }
}
