// The bodies of the message boxes: composing the texts of each kind from the
// string table, and wrapping them into the box's five lines.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/string_table.h"
#include "battle/panels/message_boxes.h"
#include "objects/object.h"
#include "world/economy/research_tree.h"

namespace {

constexpr char kHighlightToggle = 3;   // in a composed text: highlighting on or off
constexpr char kSecondColour = 1;      // in a wrapped line: the next character in the second colour
constexpr int kWrapFont = 0;

const char* spyText(int32_t n) { return strings ? (*strings)[n] : ""; }

bool wrapSeparator(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

const char* researchName(int32_t research) {
    return researchTree && research > 0 ? researchTree->name(research) : "";
}

bool robotSide(uint16_t object) {
    const tTypeInfo* info = objectPool[object].info();
    return info && info->side == 1;
}

void append(std::string& out, const char* piece) {
    if (!out.empty()) out += ' ';
    out += piece;
}

void appendHighlighted(std::string& out, const char* piece) {
    if (!out.empty()) out += ' ';
    out += kHighlightToggle;
    out += piece;
    out += kHighlightToggle;
}

void suggestion(std::string& out, int32_t research, int32_t noneText) {
    if (research <= 0) {
        append(out, spyText(noneText));
        return;
    }
    append(out, spyText(309));
    appendHighlighted(out, researchName(research));
}

// The string-table texts of the spy reports 5..10: own side, then robot side,
// 0 ends a list. The first entry of the own side's 7..9 depends on whether the
// mission found what it looked for.
struct tSpyTexts {
    int32_t own[4], robot[4];
};
constexpr tSpyTexts kSpyTexts[6] = {
    {{312, 313, 0, 0}, {324, 325, 0, 0}},  // 5: the report of the other side
    {{314, 0, 0, 0}, {326, 0, 0, 0}},      // 6
    {{310, 319, 320, 0}, {324, 329, 330, 0}},
    {{310, 315, 316, 0}, {324, 327, 0, 0}},
    {{310, 317, 318, 0}, {324, 328, 0, 0}},
    {{321, 322, 323, 0}, {331, 332, 333, 0}},
};

}  // namespace

void cMessageBoxQueue::composeBody(tMessageBox& box, int32_t bodyText) {
    std::string out;
    switch (box.kind) {
    case BOX_RESEARCH_DONE:
        append(out, spyText(307));
        appendHighlighted(out, researchName(box.value));
        append(out, spyText(308));
        suggestion(out, box.research, 306);
        break;
    case BOX_BUILT:
    case BOX_IDLE_LAB:
        suggestion(out, box.research, 305);
        break;
    case BOX_SPY_TEXT:
        append(out, spyText(bodyText));
        break;
    default: {
        const tSpyTexts& t = kSpyTexts[box.kind - BOX_SPY_REPORT];
        const int32_t* list = robotSide(box.object) ? t.robot : t.own;
        for (int k = 0; k < 4 && list[k]; ++k) append(out, spyText(list[k] == 310 && box.value ? 311 : list[k]));
        break;
    }
    }
    std::snprintf(box.text, sizeof box.text, "%s", out.c_str());
}

void cMessageBoxQueue::wrapText(const char* source, tMessageBox& box, int32_t width) const {
    box.lineCount = 0;
    for (auto& line : box.lines) line[0] = 0;
    if (!source) return;
    // Every highlighted character carries its colour code before it.
    std::string marked;
    bool lit = false;
    for (const char* c = source; *c; ++c) {
        if (*c == kHighlightToggle) {
            lit = !lit;
            continue;
        }
        if (lit && !wrapSeparator(*c)) marked += kSecondColour;
        marked += *c;
    }
    const int blank = measure(kWrapFont, " ");
    int lineWidth = 0;
    size_t at = 0;
    while (at < marked.size()) {
        while (at < marked.size() && wrapSeparator(marked[at])) ++at;
        const size_t end = marked.find_first_of(" \n\t\r", at);
        const std::string word = marked.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? marked.size() : end;
        if (word.empty()) break;
        const int wordWidth = measure(kWrapFont, word.c_str());
        char* line = box.lineCount ? box.lines[box.lineCount - 1] : nullptr;
        // A line's bytes end the line too: a long word never runs past it.
        const bool fits = line && lineWidth + blank + wordWidth < width &&
                          std::strlen(line) + 1 + word.size() < size_t(kBoxLineBytes);
        if (fits) {
            std::strcat(line, " ");
            std::strcat(line, word.c_str());
            lineWidth += blank + wordWidth;
            continue;
        }
        if (box.lineCount == kBoxLines) break;
        std::snprintf(box.lines[box.lineCount++], kBoxLineBytes, "%s", word.c_str());
        lineWidth = wordWidth;
    }
}
