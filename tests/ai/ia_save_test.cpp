// The computer player's saved block: its size and order, the round trip, and
// the malformed blocks a load refuses without reading past them.
#include <cstring>
#include <string>

#include "ai_fixture.h"
#include "base/byte_codec.h"

namespace {

class IaSaveTest : public AiFixture {
protected:
    // Players 1 and 2 are computers; player 1 has two requests in module 0 and
    // one in module 4, player 2 one in module 3; both have units listed.
    void SetUp() override {
        AiFixture::SetUp();
        startAi({1, 2});
        unit(0, 1, 10, 10);
        unit(0, 1, 12, 10);
        unit(25, 2, 20, 20);
        link(1, 0, 5, 1);
        link(1, 0, 9, 2);
        link(1, 4, 7, 3);
        link(2, 3, 3, 1);
        ai().dataIA[1].mod[4].hist = 0.375f;
        ai().claimWait[1] = {4321, 2};
        ai().dataIA[1].reqWork[2].step[0].next = 1;
        ai().dataIA[1].sortReqWork[0] = 2;
        ai().dataIA[1].numReqWork = 1;
        ai().dataIA[1].reqWork[2].step[0].num = 9;
        ai().dataIA[1].reqOrf[3].step[0].next = 1;
        ai().dataIA[1].reqOrf[3].step[0].num = IA_SECONDARY_BASE + 3;
        ai().objList[ai().dataIA[1].objType[0]].alloc = int16_t(IA_SECONDARY_BASE + 3);
        ai().curIa = 4;
        ai().curReq = 9;  // a walk left on a listed request
        ai().save(block_);
    }
    // Takes a record off the free chain and appends it to the module's list.
    void link(int32_t p, int32_t k, uint16_t r, uint16_t num) {
        cIA& a = ai();
        uint16_t* at = &a.reqFreeHead;
        while (*at != r) at = &a.reqList[*at].next;
        *at = a.reqList[r].next;
        tIaModule& m = a.dataIA[p].mod[k];
        at = &m.ptReq;
        while (*at) at = &a.reqList[*at].next;
        *at = r;
        a.reqList[r] = requestOf(IAREQ_BUILD, num, 12, 30, 31);
        a.reqList[r].nMod = uint8_t(k);
        ++m.numReq;
        ++a.totalReq;
    }
    static int32_t freeCount(const cIA& a) {
        int32_t n = 0;
        for (uint16_t r = a.reqFreeHead; r != 0 && n < IA_REQUESTS; r = a.reqList[r].next) ++n;
        return n;
    }

    // Offsets in the block: a player's slot number, its block, the unit
    // table after the two players, a request's index.
    static size_t player(int n) { return cIA::kSavedTailBytes + n * cIA::kSavedPlayerBytes; }
    static size_t block(int n) { return player(n) + 4; }
    static inline const size_t kObjList = cIA::kSavedTailBytes + 2 * cIA::kSavedPlayerBytes;
    static size_t request(int q) { return kObjList + cIA::kSavedObjListBytes + q * cIA::kSavedRequestBytes; }
    // The free chain's length after the revision's counters (4 requests listed).
    static size_t freeChain() { return request(4) + 1 + 2 * cIA::kSavedRevisionPlayerBytes; }

    // `bytes` (two active players, their requests ending at `tail`) as an
    // older revision wrote it: each player's record without its place, and
    // in revision 1 without the free chain either.
    static std::vector<uint8_t> asRevision(const std::vector<uint8_t>& bytes, size_t tail, uint8_t revision) {
        std::vector<uint8_t> older(bytes.begin(), bytes.begin() + std::ptrdiff_t(tail));
        older.push_back(revision);
        for (size_t p = 0; p < 2; ++p) {
            const size_t at = tail + 1 + p * cIA::kSavedRevisionPlayerBytes;
            older.push_back(bytes[at]);  // the count; its place's 2 bytes follow
            older.insert(older.end(), bytes.begin() + std::ptrdiff_t(at + 3),
                         bytes.begin() + std::ptrdiff_t(at + cIA::kSavedRevisionPlayerBytes));
        }
        if (revision >= cIA::kSavedRevisionFreeChain)
            older.insert(older.end(), bytes.begin() + std::ptrdiff_t(tail + 1 + 2 * cIA::kSavedRevisionPlayerBytes), bytes.end());
        return older;
    }

    std::vector<uint8_t> block_;
};

TEST_F(IaSaveTest, TheBlockHoldsTheTailTheActivePlayersTheUnitTableAndTheRequests) {
    EXPECT_EQ(block_.size(), 40978u + 2 * 17136u + 4 * 34u + 1u + 2 * cIA::kSavedRevisionPlayerBytes + 2u +
                                 2u * (IA_REQUESTS - 1 - 4));
    ByteReader in(block_.data(), block_.size());
    EXPECT_EQ(in.i32(0), 4);   // totalReq
    EXPECT_EQ(in.i32(6), 4);   // curIa
    EXPECT_EQ(in.i32(10), 2);  // numIa
    EXPECT_EQ(in.i32(player(0)), 1);
    EXPECT_EQ(in.i32(player(1)), 2);
    // Player 1's lists module by module, then player 2's.
    EXPECT_EQ(in.u16(request(0)), 5);
    EXPECT_EQ(in.u16(request(1)), 9);
    EXPECT_EQ(in.u16(request(2)), 7);
    EXPECT_EQ(in.u16(request(3)), 3);
    EXPECT_EQ(in.u8(request(4)), cIA::kSavedRevision);
}

// The danger refusal counts and the places last refused follow the
// requests, one record per active slot: they come back from a load, the
// per-turn measure of the computer players sees them, a block written before
// they were kept loads with counts 0, and one of revision 1 or 2 (the count
// and the site wait, no place) with its counts and waits and the places 0.
TEST_F(IaSaveTest, TheDangerRefusalCountsAreSavedMeasuredAndLoaded) {
    const uint64_t without = computerPlayerChecksum();
    ai().dangerRefusals[1] = 2;
    ai().dangerRefusals[2] = cIA::kDangerRefusalBound;
    EXPECT_NE(computerPlayerChecksum(), without);
    const uint64_t counted = computerPlayerChecksum();
    ai().dangerPlace[2][0] = 30;
    ai().dangerPlace[2][1] = 34;
    EXPECT_NE(computerPlayerChecksum(), counted);
    ai().claimWait[2] = tIaClaimWait{77, 1};
    std::vector<uint8_t> bytes;
    ai().save(bytes);
    ASSERT_EQ(bytes.size(), block_.size());
    const size_t second = request(4) + 1 + cIA::kSavedRevisionPlayerBytes;
    EXPECT_EQ(bytes[request(4) + 1], 2);
    EXPECT_EQ(bytes[second], cIA::kDangerRefusalBound);
    EXPECT_EQ(bytes[second + 1], 30);
    EXPECT_EQ(bytes[second + 2], 34);
    auto loaded = std::make_unique<cIA>();
    ASSERT_EQ(loaded->load(bytes.data(), bytes.size()), 1);
    EXPECT_EQ(loaded->dangerRefusals[1], 2);
    EXPECT_EQ(loaded->dangerRefusals[2], cIA::kDangerRefusalBound);
    EXPECT_EQ(loaded->dangerPlace[2][0], 30);
    EXPECT_EQ(loaded->dangerPlace[2][1], 34);
    EXPECT_EQ(loaded->claimWait[2].since, 77);

    // The same block as revisions 1 and 2 wrote it: each record without its
    // place, which loads as cell 0, 0; given its place back, the loaded
    // object saves the block it came from.
    for (uint8_t revision : {cIA::kSavedRevisionCounters, cIA::kSavedRevisionFreeChain}) {
        SCOPED_TRACE("revision " + std::to_string(revision));
        std::vector<uint8_t> older = asRevision(bytes, request(4), revision);
        std::memset(loaded->dangerPlace, 0xAB, sizeof loaded->dangerPlace);
        ASSERT_EQ(loaded->load(older.data(), older.size()), 1);
        EXPECT_EQ(loaded->dangerRefusals[1], 2);
        EXPECT_EQ(loaded->dangerRefusals[2], cIA::kDangerRefusalBound);
        EXPECT_EQ(loaded->dangerPlace[2][0], 0);
        EXPECT_EQ(loaded->dangerPlace[2][1], 0);
        EXPECT_EQ(loaded->claimWait[2].since, 77);
        EXPECT_EQ(loaded->claimWait[2].owned, 1);
        loaded->dangerPlace[2][0] = 30;
        loaded->dangerPlace[2][1] = 34;
        std::vector<uint8_t> again;
        loaded->save(again);
        EXPECT_EQ(again, bytes);
        older.push_back(0);
        EXPECT_EQ(loaded->load(older.data(), older.size()), 0) << "a byte after the block";
    }

    ASSERT_EQ(loaded->load(bytes.data(), request(4)), 1);  // revision 0
    EXPECT_EQ(loaded->dangerRefusals[1], 0);
    EXPECT_EQ(loaded->dangerRefusals[2], 0);
}

TEST_F(IaSaveTest, ABlockWithoutComputerPlayersHoldsOnlyTheTail) {
    for (int32_t p = 0; p < table_->count(); ++p) table_->info(p)->kind = PLKIND_HUMAN;
    cIA other;
    other.init();
    std::vector<uint8_t> bytes;
    other.save(bytes);
    EXPECT_EQ(bytes.size(), 18u);
    cIA loaded;
    ASSERT_EQ(loaded.load(bytes.data(), bytes.size()), 1);
    EXPECT_EQ(loaded.numIa, 0);
    EXPECT_EQ(loaded.objList[100].lastUp, -1);
    bytes.push_back(cIA::kSavedRevision);
    EXPECT_EQ(loaded.load(bytes.data(), bytes.size()), 0) << "a revision byte the writer never writes";
}

TEST_F(IaSaveTest, ALoadedBlockSavesTheSameBytesAndRebuildsTheFreeChain) {
    auto loaded = std::make_unique<cIA>();
    loaded->sectorCacheX = loaded->sectorCacheY = 3;
    ASSERT_EQ(loaded->load(block_.data(), block_.size()), 1);
    std::vector<uint8_t> again;
    loaded->save(again);
    EXPECT_EQ(again, block_);
    EXPECT_EQ(freeCount(*loaded) + loaded->totalReq, IA_REQUESTS - 1);
    EXPECT_EQ(loaded->reqFreeHead, 1);
    EXPECT_EQ(loaded->dataIA[1].mod[4].hist, 0.375f);
    EXPECT_EQ(loaded->dataIA[1].objType[0], ai().dataIA[1].objType[0]);
    EXPECT_EQ(loaded->sectorCacheX, -1);
    EXPECT_EQ(loaded->sectorCacheY, -1);
}

// The free chain is the battle's history (a removed request goes to its
// head): a load keeps its order, so the loaded battle's next requests take
// the records the unbroken one's take, from a block of revision 2 too. A
// block of revision 1, written before the chain was kept, loads with the
// chain in index order.
TEST_F(IaSaveTest, ALoadKeepsTheFreeChainsOrderSoTheNextRequestsTakeTheSameRecords) {
    ai().removeRequest(1, 0, 9);
    ai().removeRequest(2, 3, 3);
    ASSERT_EQ(ai().reqFreeHead, 3);
    std::vector<uint8_t> bytes;
    ai().save(bytes);
    auto loaded = std::make_unique<cIA>();
    ASSERT_EQ(loaded->load(bytes.data(), bytes.size()), 1);
    std::vector<uint8_t> again;
    loaded->save(again);
    EXPECT_EQ(again, bytes);
    const tIaStep templ = requestOf(IAREQ_BUILD, 4, 12, 30, 31);
    const uint16_t taken[3] = {3, 9, 1};  // the chain's head first
    for (int k = 0; k < 3; ++k) {
        const uint16_t unbroken = ai().addRequest(1, 2, templ);
        EXPECT_EQ(loaded->addRequest(1, 2, templ), unbroken) << "request " << k;
        EXPECT_EQ(unbroken, taken[k]) << "request " << k;
    }
    std::vector<uint8_t> unbrokenBytes, loadedBytes;
    ai().save(unbrokenBytes);
    loaded->save(loadedBytes);
    EXPECT_EQ(loadedBytes, unbrokenBytes);

    // Revision 2 kept the chain as this revision does (its records had no
    // place); revision 1 ended at the counters.
    const std::vector<uint8_t> second = asRevision(bytes, request(2), cIA::kSavedRevisionFreeChain);
    ASSERT_EQ(loaded->load(second.data(), second.size()), 1);
    EXPECT_EQ(loaded->reqFreeHead, 3);
    loaded->save(again);
    EXPECT_EQ(again, bytes);
    const std::vector<uint8_t> older = asRevision(bytes, request(2), cIA::kSavedRevisionCounters);
    ASSERT_EQ(loaded->load(older.data(), older.size()), 1);
    EXPECT_EQ(loaded->reqFreeHead, 1);
    EXPECT_EQ(loaded->reqList[1].next, 2);
    EXPECT_EQ(loaded->reqList[2].next, 3);
    EXPECT_EQ(freeCount(*loaded), IA_REQUESTS - 1 - 2);
}

// The bounded wait for free sites is saved state: it comes back from the
// block, and the synchronisation checksum moves with it.
TEST_F(IaSaveTest, TheWaitForFreeSitesComesBackAndMovesTheChecksum) {
    auto loaded = std::make_unique<cIA>();
    ASSERT_EQ(loaded->load(block_.data(), block_.size()), 1);
    EXPECT_EQ(loaded->claimWait[1].since, 4321);
    EXPECT_EQ(loaded->claimWait[1].owned, 2);
    EXPECT_EQ(loaded->claimWait[2].since, 0) << "each player's own wait";
    const uint64_t before = computerPlayerChecksum();
    ai().claimWait[1].since += 1;
    EXPECT_NE(computerPlayerChecksum(), before);
    ASSERT_EQ(loaded->load(block_.data(), request(4)), 1);  // revision 0
    EXPECT_EQ(loaded->claimWait[1].since, 0);
}

// A load works in state kept from the blocks before it, loaded or refused:
// none of theirs may reach the next block's players, units or requests.
TEST_F(IaSaveTest, ABlockLoadsAloneWhateverWasLoadedBefore) {
    const uint16_t listed = ai().dataIA[1].objType[0];  // a unit of player 1's list
    ASSERT_NE(listed, 0);
    std::vector<uint8_t> refused = block_;
    ByteWriter(refused.data(), refused.size()).u16(4, 100);  // refused once every list is read
    for (int32_t p = 0; p < table_->count(); ++p)
        if (p != 2) table_->info(p)->kind = PLKIND_HUMAN;
    auto other = std::make_unique<cIA>();
    other->init();
    std::vector<uint8_t> onePlayer;
    other->save(onePlayer);
    table_->info(2)->kind = PLKIND_HUMAN;
    other->init();
    std::vector<uint8_t> tailOnly;
    other->save(tailOnly);
    ASSERT_EQ(tailOnly.size(), cIA::kSavedTailBytes);

    const auto target = std::make_unique<cIA>();
    tDataIA none;
    std::memset(&none, 0, sizeof none);
    for (const std::vector<uint8_t>* last : {&onePlayer, &tailOnly}) {
        SCOPED_TRACE(last == &tailOnly ? "no player" : "player 2 alone");
        ASSERT_EQ(target->load(block_.data(), block_.size()), 1);
        ASSERT_EQ(target->load(refused.data(), refused.size()), 0);
        std::memset(target->dataIA, 0xAB, sizeof target->dataIA);
        std::memset(target->objList, 0xAB, sizeof target->objList);
        std::memset(target->reqList, 0xAB, sizeof target->reqList);
        ASSERT_EQ(target->load(last->data(), last->size()), 1);
        std::vector<uint8_t> again;
        target->save(again);
        EXPECT_EQ(again, *last);
        for (int32_t p = 0; p < IA_PLAYERS; ++p) {
            if (p == 2 && last == &onePlayer) continue;  // its bytes are the round trip's
            EXPECT_EQ(std::memcmp(&target->dataIA[p], &none, sizeof none), 0) << p;
        }
        const tIaObjEntry& unit = target->objList[listed];
        EXPECT_EQ(unit.next, 0);
        EXPECT_EQ(unit.make, 0);
        EXPECT_EQ(unit.lastUp, -1);
        for (uint16_t r : {3, 5, 7, 9}) {
            tIaStep free = target->reqList[r];
            free.next = 0;
            EXPECT_EQ(std::memcmp(&free, &none.reqWork[0].step[0], sizeof free), 0) << r;
        }
        EXPECT_EQ(freeCount(*target), IA_REQUESTS - 1);
    }
}

struct tBadBlock {
    const char* name;
    size_t offset;
    int width;  // bytes written, little-endian
    uint32_t value;
    const char* why;  // what the refusal says: the record and the field
};

TEST_F(IaSaveTest, MalformedBlocksAreRefusedAndLeaveTheObjectAsItWas) {
    const size_t mod0 = offsetof(tDataIA, mod);
    const size_t mod4 = mod0 + 4 * sizeof(tIaModule);
    const size_t step = offsetof(tIaStep, next);
    const tBadBlock cases[] = {
        {"slot 8", player(0), 4, 8, "its player block 0: its slot 8 lies outside 0 .. 7"},
        {"slot repeated", player(1), 4, 1, "its player block 1: its slot 1 is given twice"},
        {"slot negative", player(0), 4, 0xFFFFFFFF, "its player block 0: its slot -1 lies outside 0 .. 7"},
        {"request index 0", request(0), 2, 0, "player 1's module 0 list, request 5: its index 0 is not the one its list links next"},
        {"request list head 4096", block(0) + mod0 + offsetof(tIaModule, ptReq), 2, 4096, "player 1's module 0 list, request 4096: the link to it lies at 4096 or above"},
        {"request link 4096", request(0) + 2 + step, 2, 4096, "player 1's module 0 list, request 4096: the link to it lies at 4096 or above"},
        {"request list loops", request(1) + 2 + step, 2, 5, "player 1's module 0 list, request 5: its list comes to it a second time"},
        {"request repeated in another list", block(1) + mod0 + 3 * sizeof(tIaModule) + offsetof(tIaModule, ptReq), 2, 5, "player 2's module 3 list, request 5: its list comes to it a second time"},
        {"module count differs from its list", block(0) + mod4 + offsetof(tIaModule, numReq), 4, 2, "player 1's block: its field mod[4].numReq 2 differs from the 1 requests of its list"},
        {"request count differs", 0, 4, 5, "its tail: its field totalReq 5 differs from the 4 requests of the lists"},
        {"works in use 17", block(0) + offsetof(tDataIA, numReqWork), 1, 17, "player 1's block: its field numReqWork 17 lies above 16"},
        {"work order entry 16", block(0) + offsetof(tDataIA, sortReqWork), 1, 16, "player 1's block: its field sortReqWork[0] lies at 16 or above"},
        {"request with 7 entries", request(2) + 2 + offsetof(tIaStep, numTransp), 1, 7, "request 7: its field numTransp 7 lies above 6"},
        {"work step with 7 entries", block(0) + 2 * sizeof(tIaWork) + offsetof(tIaStep, numTransp), 1, 7, "player 1's block: its field reqWork[2].step[0].numTransp lies above 6"},
        {"secondary step with 7 entries", block(0) + offsetof(tDataIA, reqOrf) + 32 + offsetof(tIaStep, numTransp), 1, 7, "player 1's block: its field reqOrf[0].step[1].numTransp lies above 6"},
        {"period 0", block(1) + mod0 + 11 * sizeof(tIaModule) + offsetof(tIaModule, period), 1, 0, "player 2's block: its field mod[11].period is 0"},
        {"current player 8", 6, 4, 8, "its tail: its field curIa 8 lies outside 0 .. 7"},
        {"level 6", block(1) + offsetof(tDataIA, agLev), 1, 6, "player 2's block: its field agLev 6 lies outside 1 .. 5"},
        {"level 0 in a saved block", block(1) + offsetof(tDataIA, agLev), 1, 0, "player 2's block: its field agLev 0 lies outside 1 .. 5"},
        {"espionage wish of module 16", block(0) + offsetof(tDataIA, intel) + offsetof(tIaIntelData, regMod), 1, 16, "player 1's block: its field intel.regMod 16 lies at 16 or above"},
        {"difficulty 3", 14, 4, 3, "its tail: its field difficulty 3 lies outside 0 .. 2"},
        {"player count 9", 10, 4, 9, "its tail: its field numIa 9 lies outside 0 .. 8"},
        {"unit list head 4096", block(0) + offsetof(tDataIA, objType) + 2 * 7, 2, 4096, "player 1's block: its field objType[7] lies at 4096 or above"},
        {"unit link 4096", kObjList + 100 * sizeof(tIaObjEntry) + offsetof(tIaObjEntry, next), 2, 4096, "the unit table's entry 100: its field next 4096 lies at 4096 or above"},
        {"request cursor 4096", 4, 2, 4096, "its tail: its field curReq 4096 lies at 4096 or above"},
        {"request cursor on a free record", 4, 2, 100, "its tail: its field curReq 100 stands on a free request"},
        {"work serving request 4096", block(0) + 2 * sizeof(tIaWork), 2, 4096, "player 1's block: its field reqWork[2].step[0].num names a request outside the pool"},
        {"work serving request 0", block(0) + 2 * sizeof(tIaWork), 2, 0, "player 1's block: its field reqWork[2].step[0].num names a request outside the pool"},
        {"secondary work naming another slot", block(0) + offsetof(tDataIA, reqOrf) + 3 * sizeof(tIaSecondaryWork), 2, 0x8004, "player 1's block: its field reqOrf[3].step[0].num names another slot"},
        {"unit made for request 4096", kObjList + 100 * sizeof(tIaObjEntry), 2, 4096, "the unit table's entry 100: its field make is held by something outside the pool"},
        {"unit used by secondary slot 16", kObjList + 100 * sizeof(tIaObjEntry) + 2, 2, 0x8010, "the unit table's entry 100: its field alloc is held by something outside the pool"},
        {"block revision 0", request(4), 1, 0, "its revision tail: its revision 0 lies outside 1 .. 3"},
        {"block revision 4", request(4), 1, 4, "its revision tail: its revision 4 lies outside 1 .. 3"},
        // Read as revision 2 the records lack their places: the first
        // player's wait is read 2 bytes early.
        {"block revision 2 over places", request(4), 1, 2, "its revision tail, player 1: its field claimWait.owned "},
        {"danger refusal count above its bound", request(4) + 1 + cIA::kSavedRevisionPlayerBytes, 1,
         cIA::kDangerRefusalBound + 1u, "its revision tail, player 2: its field dangerRefusals 4 lies above 3"},
        {"site wait begun before the battle", request(4) + 4, 4, 0xFFFFFFFFu, "its revision tail, player 1: its field claimWait.since -1 lies below 0"},
        {"site wait over more sites than a player remembers", request(4) + 8, 4, kOreSites + 1u, "its revision tail, player 1: its field claimWait.owned "},
        {"free chain one short", freeChain(), 2, IA_REQUESTS - 1 - 5, "its free request chain: its count 4090 is not the 4091 free requests"},
        {"free chain entry 0", freeChain() + 2, 2, 0, "its free request chain: its entry 0 (0) lies outside 1 .. 4095"},
        {"free chain entry 4096", freeChain() + 4, 2, 4096, "its free request chain: its entry 1 (4096) lies outside 1 .. 4095"},
        {"free chain entry a list holds", freeChain() + 4, 2, 7, "its free request chain: its entry 1 (7) is a request a list holds"},
        {"free chain entry repeated", freeChain() + 4, 2, 1, "its free request chain: its entry 1 (1) comes a second time"},
    };
    cIA before;
    before.init();
    std::vector<uint8_t> kept;
    before.save(kept);
    for (const tBadBlock& c : cases) {
        std::vector<uint8_t> bad = block_;
        ByteWriter w(bad.data(), bad.size());
        if (c.width == 1) w.u8(c.offset, uint8_t(c.value));
        else if (c.width == 2) w.u16(c.offset, uint16_t(c.value));
        else w.u32(c.offset, c.value);
        ASSERT_TRUE(w.ok()) << c.name;
        std::string why;
        EXPECT_FALSE(cIA::checkSaved(bad.data(), bad.size(), &why)) << c.name;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
        EXPECT_EQ(before.load(bad.data(), bad.size()), 0) << c.name;
        std::vector<uint8_t> now;
        before.save(now);
        EXPECT_EQ(now, kept) << c.name;
    }
}

TEST_F(IaSaveTest, AUnitListThatLoopsIsRefused) {
    std::vector<uint8_t> bad = block_;
    const uint16_t head = ai().dataIA[1].objType[0];
    const uint16_t second = ai().objList[head].next;
    ASSERT_NE(second, 0);
    ByteWriter(bad.data(), bad.size()).u16(kObjList + second * sizeof(tIaObjEntry) + offsetof(tIaObjEntry, next), head);
    cIA target;
    EXPECT_EQ(target.load(bad.data(), bad.size()), 0);
}

TEST_F(IaSaveTest, EveryCutOfTheBlockIsRefused) {
    cIA target;
    for (size_t cut : {size_t(0), size_t(17), player(0) + 3, block(1) + 100, kObjList + 5, request(3) + 33,
                       request(4) + 1, request(4) + 2, request(4) + 1 + cIA::kSavedRevisionPlayerBytes, freeChain(),
                       freeChain() + 1, freeChain() + 2 + 2 * 100})
        EXPECT_EQ(target.load(block_.data(), cut), 0) << cut;
    std::vector<uint8_t> longer = block_;
    longer.push_back(0);
    EXPECT_EQ(target.load(longer.data(), longer.size()), 0);
}

}  // namespace
