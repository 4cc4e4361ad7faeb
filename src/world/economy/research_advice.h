// The research advice: which open research of a lab kind serves a player best,
// scored from his own situation, and how skipped advice lowers that choice.
#pragma once
#include <cstdint>

// Penalty of a research's skipped-advice counter (0..15) for a human player.
int32_t skippedAdvicePenalty(int32_t counter);
// The advice's score of research `research` for `player`, at least 1.
int32_t researchScore(int32_t research, int32_t player);
// The best open research of the lab kind (0 or 1) for the player, 0 when none
// qualifies; its score goes to *score when asked.
int32_t bestResearch(int32_t player, int32_t labKind, int32_t* score = nullptr);
// A player ordered `ordered` in a lab of that kind: when it was not the advice,
// the advised research's skipped counter rises by one (at most 15).
void noteSkippedAdvice(int32_t ordered, int32_t player, int32_t labKind);

// What the advice asks of the espionage: the weighted count of the player's
// successful operations (reported when empty: espionage researches score 0).
struct tAdviceHooks {
    int32_t (*spySuccesses)(int32_t player) = nullptr;
};
extern tAdviceHooks adviceHooks;
