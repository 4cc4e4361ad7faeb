// A small battle for the chat, the console and the message page: four
// players (0 "Ann" the local human, 1 "Bo" a human enemy, 2 an ally shared by
// "Cyd" and "Dee", 3 a computer enemy), the texts and layout numbers they
// read, characters 5 pixels wide, the message lines and history, the
// interface block with the battle's hotspots, and a command layer bound to a
// single-player set-up.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/const_table.h"
#include "base/string_table.h"
#include "battle/panels/chat_text.h"
#include "battle/panels/message_history.h"
#include "battle/screen/message_lines.h"
#include "battle/commands/multi.h"
#include "battle_world.h"
#include "data_file_writer.h"
#include "fake_online_client.h"
#include "global_heap.h"
#include "interface_fixture.h"
#include "test_support.h"
#include "world/player_table.h"

struct ChatFixture : ::testing::Test {
    static constexpr int kCharWidth = 5;
    static constexpr int32_t kChatSound = 7;
    static constexpr size_t kHistoryClockBytes = 17;  // eight coloured clock characters and a blank
    BattleWorld world;
    std::unique_ptr<InterfaceView> v = std::make_unique<InterfaceView>();
    testsupport::TempDir dir;
    cStringTable texts;
    cConstTable table;
    cStringTable* savedStrings = strings;
    cConstTable* savedConstants = constants;
    cMessageLines lines;
    cMessageHistory history;
    tGameSetup setup = {};
    tBatInfo info = {};
    std::unique_ptr<cMulti> commands = std::make_unique<cMulti>();
    cMulti* savedMulti = multi;
    FakeOnlineClient online;

    void SetUp() override {
        ensureHeap();
        ASSERT_EQ(world.table.allocate(4), 1);
        world.table.setLocal(0, 0);
        const char* names[] = {"Ann", "Bo", "Cyd", "Cpu"};
        for (int p = 0; p < 4; ++p) {
            std::strcpy(world.table.info(p)->name, names[p]);
            world.table.info(p)->kind = p == 3 ? PLKIND_COMPUTER : PLKIND_HUMAN;
            world.table.setStance(STATUS_ALLY, p, p);
        }
        std::strcpy(world.table.info(2)->secondName, "Dee");
        world.table.info(2)->shared = 1;
        for (auto [a, b, s] : {std::tuple{0, 1, STATUS_ENEMY}, {1, 0, STATUS_ENEMY}, {0, 2, STATUS_ALLY},
                                 {2, 0, STATUS_ALLY}, {0, 3, STATUS_ENEMY}, {3, 0, STATUS_ENEMY}})
            world.table.setStance(s, a, b);
        loadTables();
        setChatTextWidth([](int, const char* t) { return int(std::strlen(t)) * kCharWidth; });
        lines.setSoundPlayer([](uint16_t) {});
        ASSERT_EQ(history.create(nullptr, 1), 1);
        messageLines = &lines;
        messageHistory = &history;
        setup.singlePlayer = 1;
        resetBatInfo(info);
        commands->bind(&setup, nullptr, &info, v->view.get());
        multi = commands.get();
    }
    void TearDown() override {
        setChatTextWidth(nullptr);
        messageLines = nullptr;
        messageHistory = nullptr;
        history.release();
        strings = savedStrings;
        constants = savedConstants;
        multi = savedMulti;
    }
    void loadTables() {
        std::vector<std::string> t(600, "");
        t[467] = "Macro stored";
        t[468] = "No macro";
        t[558] = "From %s:";
        t[559] = "To %s:";
        t[560] = "/msg";
        t[561] = "/tell";
        t[562] = "/w";
        t[563] = "/whisper";
        t[564] = "Busy";
        std::vector<int32_t> values(300, 0);
        for (int k = 0; k < 3; ++k) values[161 + k] = 119 * kCharWidth;  // the characters limit first
        for (int k = 0; k < 4; ++k) values[164 + k] = 60 * kCharWidth;
        values[235] = kChatSound;
        DataFileWriter data;
        data.addSection("[STRING]", buildStringSection(t));
        data.addSection("[CONST]", buildConstSection(values));
        ASSERT_TRUE(data.write(dir.file("tables.dat")));
        ASSERT_EQ(texts.load(dir.file("tables.dat"), "[STRING]"), 1);
        ASSERT_EQ(table.load(dir.file("tables.dat"), "[CONST]"), 1);
        strings = &texts;
        constants = &table;
    }
    void setLineWidth(int chars) {
        // Entries 161..163 are read through the table; a narrower line for one test.
        for (int k = 0; k < 3; ++k) table.setValue16(2 * (161 + k), int16_t(chars * kCharWidth));
    }
    // The history's texts, oldest first, without their clock prefix (the
    // fixture's view is one line high, so it walks the whole history).
    std::vector<std::string> historyLines() {
        for (int32_t before = -1; before != history.scroll();) {
            before = history.scroll();
            history.scrollUp();
        }
        std::vector<std::string> out;
        char line[300];
        do {
            if (history.line(0, line, sizeof line)) out.push_back(std::string(line).substr(kHistoryClockBytes));
        } while (history.scrollDown());
        return out;
    }
    std::vector<uint8_t> pending() const {
        const uint8_t* b = v->view->pendingSystemCommand.bytes;
        return std::vector<uint8_t>(b, b + kSystemMsgBytes);
    }
};
