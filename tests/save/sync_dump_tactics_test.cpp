// The dump's tactic records: the records of the current strategy's slots by
// their labels, with the request lists cut at their 32 entries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ai/ia_attack_records.h"
#include "save/sync_dump_tactics.h"

namespace {

// Only t.length() characters are returned. A dump too long for the buffer would end in the closing
// line of cSyncText in place of its last records.
std::string dumpOf(const tIaAttackData& a) {
    std::vector<char> buffer(64 * 1024);
    cSyncText t(buffer.data(), buffer.size());
    writeDumpAttackTactics(t, a);
    return std::string(buffer.data(), t.length());
}

template <class T>
void put(tIaAttackData& a, int slot, const T& r) {
    // A slot is raw storage that the strategy gives a type. T must therefore be trivially copyable
    // and fit in one slot; the bytes behind it keep the zeros of the caller's a{}.
    std::memcpy(a.tactic[slot], &r, sizeof r);
}

}  // namespace

TEST(SyncDumpTactics, TheMissileAndBasicStrategyPrintsBothRecordsInSlotOrder) {
    tIaAttackData a{};
    a.curStrat = ATKSTRAT_MISSILE_BASIC;
    put(a, 0, tTacticIcbm{3, 4, 77, 4});
    tTacticBasic b{};
    b.tipo1 = 6;
    b.tipo2 = 4;
    b.ratio = 2;
    b.num1 = 40;  // more than the list holds
    b.numTr = 1;
    b.trReq[0] = 12;
    b.veicReq[31] = 99;
    // The mask is stored with 32 entries for each x, so this is x = 5, y = 6, and it shows up as
    // the seventh number of the row "x= 5".
    b.reconMask[5 * 32 + 6] = 1;
    b.status = 2;
    put(a, 1, b);
    const std::string text = dumpOf(a);
    EXPECT_EQ(text.find("tTacticIcbm\nxTarget: 3 yTarget: 4 objIcbm: 77 status: 4\ntTacticBasic\ntipo1: 6 tipo2: 4 "), 0u)
        << text.substr(0, 200);
    // The count is printed as stored, 40, even though the list it belongs to stops at 32 entries.
    EXPECT_NE(text.find("ratio: 2 num1: 40 num2: 0 numTr: 1 numEnemy: 0 status: 2\n"), std::string::npos);
    // Entry 31 is the last one printed: 99 is followed directly by the next list, which shows a
    // single entry because numTr is 1.
    EXPECT_NE(text.find(" 0 99 \ntrReq[] - 12 \nreconMask - coluna X linha \nx= 0 "), std::string::npos);
    EXPECT_NE(text.find("x= 5   0   0   0   0   0   0   1   0 "), std::string::npos);
}

TEST(SyncDumpTactics, EachStrategyPrintsItsOwnRecords) {
    struct tCase {
        int32_t strat;
        std::vector<std::string> labels;
    };
    const tCase cases[] = {
        {ATKSTRAT_BASIC, {"tTacticBasic"}},
        {ATKSTRAT_MISSILE, {"tTacticIcbm"}},
        {ATKSTRAT_DOUBLE, {"tTacticBasic", "tTacticBasic"}},
        {ATKSTRAT_BASIC_LOCK, {"tTacticBasic", "tTacticLock"}},
        {ATKSTRAT_FLAG, {"tTacticFlag"}},
        {6, {}},
    };
    for (const tCase& c : cases) {
        tIaAttackData a{};
        a.curStrat = c.strat;
        // Slot 1 holds a lock record in every case, but its values are looked for only under the
        // strategy that prints it as one.
        put(a, 1, tTacticLock{1234, 5});
        const std::string text = dumpOf(a);
        size_t at = 0;
        for (const std::string& label : c.labels) {
            at = text.find(label + "\n", at);
            ASSERT_NE(at, std::string::npos) << c.strat << " " << label;
            // Moving past the label just found makes the next search need another occurrence, so
            // the double strategy must print tTacticBasic twice.
            ++at;
        }
        if (c.labels.empty()) {
            EXPECT_TRUE(text.empty());
        }
        if (c.strat == ATKSTRAT_BASIC_LOCK) {
            EXPECT_NE(text.find("tTacticLock\nstartTime: 1234 status: 5\n"), std::string::npos);
        }
    }
}
