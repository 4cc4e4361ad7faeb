// The small battle the chat and console fuzz targets run in: three humans
// (the second shared by two), the texts and line widths the chat reads,
// characters 5 pixels wide, the message lines and history, the interface
// block, the player's settings, and an online client that is logged in and
// takes every request. Built once per process.
#pragma once
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/const_table.h"
#include "base/player_settings.h"
#include "base/string_table.h"
#include "battle/commands/bat_info.h"
#include "battle/panels/chat_text.h"
#include "battle/frame/console.h"
#include "battle/panels/message_history.h"
#include "battle/screen/message_lines.h"
#include "data_file_writer.h"
#include "fuzz_support.h"
#include "world/player_table.h"

struct ChatFuzzWorld {
    cPlayerTable table;
    cStringTable texts;
    cConstTable numbers;
    cMessageLines lines;
    cMessageHistory history;
    std::unique_ptr<tInterf> view = std::make_unique<tInterf>();
    tPlayerSettings settings = {};
    std::vector<std::vector<uint8_t>> posted;

    static ChatFuzzWorld& get() {
        static ChatFuzzWorld* world = new ChatFuzzWorld;
        return *world;
    }

    ChatFuzzWorld() {
        fuzzStartHeap();
        FUZZ_CHECK(table.allocate(3) == 1);
        table.setLocal(0, 0);
        const char* names[] = {"Ann", "Bo", "Cyd"};
        for (int p = 0; p < 3; ++p) std::strcpy(table.info(p)->name, names[p]);
        std::strcpy(table.info(1)->secondName, "Dee");
        table.info(1)->shared = 1;
        players = &table;
        loadTables();
        setChatTextWidth([](int, const char* t) { return int(std::strlen(t)) * 5; });
        lines.setSoundPlayer([](uint16_t) {});
        FUZZ_CHECK(history.create(nullptr) == 1);
        messageLines = &lines;
        messageHistory = &history;
        std::memset(view.get(), 0, sizeof(tInterf));
        interf = view.get();
        defaultPlayerSettings(settings);
        consoleHooks.settings = [] { return &get().settings; };
        onlineChatLink.loggedIn = [] { return true; };
        onlineChatLink.postRequest = [](const uint8_t* request) {
            get().posted.emplace_back(request, request + kOnlineRequestBytes);
            return 1;
        };
    }

    void loadTables() {
        std::vector<std::string> t(600, "");
        t[558] = "From %s:";
        t[559] = "To %s %d %n:";  // a table text's other percent signs stay as they are
        t[560] = "/msg";
        t[561] = "/tell";
        t[562] = "/w";
        t[563] = "/whisper";
        t[564] = "Busy";
        std::vector<int32_t> values(300, 0);
        for (int k = 0; k < 3; ++k) values[161 + k] = 400;
        for (int k = 0; k < 4; ++k) values[164 + k] = 300;
        const FuzzFile strings_("chat-strings.dat"), constants_("chat-constants.dat");
        writeSectionFile(strings_, "[STRING]", buildStringSection(t));
        writeSectionFile(constants_, "[CONST]", buildConstSection(values));
        FUZZ_CHECK(texts.load(strings_.path(), "[STRING]") == 1);
        FUZZ_CHECK(numbers.load(constants_.path(), "[CONST]") == 1);
        strings = &texts;
        constants = &numbers;
    }

    // An empty history for the next input.
    void clearHistory() {
        history.release();
        FUZZ_CHECK(history.create(nullptr) == 1);
    }

    // Every line the history holds keeps its promises: at most 119
    // characters after the clock, and starting with `prefix`.
    void checkHistory(const std::string& prefix) {
        char line[400];
        for (int32_t n = 0; n < kHistoryVisibleLines; ++n) {
            if (!history.line(n, line, sizeof line)) continue;
            const std::string text = std::string(line).substr(17);
            FUZZ_CHECK(text.size() <= 119);
            FUZZ_CHECK(prefix.empty() || text.rfind(prefix.substr(0, 118), 0) == 0);
        }
    }
};

// The input as a line of text: up to its first zero byte.
inline std::string fuzzLine(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
}
