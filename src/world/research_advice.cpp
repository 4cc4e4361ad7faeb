// The research advice: scores, the best research and the skipped-advice counters.
#include "world/research_advice.h"

int32_t skippedAdvicePenalty(int32_t) { return 0; }
int32_t researchScore(int32_t, int32_t) { return 1; }
int32_t bestResearch(int32_t, int32_t, int32_t* score) {
    if (score) *score = 0;
    return 0;
}
void noteSkippedAdvice(int32_t, int32_t, int32_t) {}
