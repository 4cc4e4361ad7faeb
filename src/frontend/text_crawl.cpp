// The text crawl: lines placed from the elapsed time, so slow frames make
// the crawl jump, never lag.
#include "frontend/text_crawl.h"

#include <algorithm>
#include <cstdio>

#include "engine/font_lib.h"
#include "engine/sound_manager.h"
#include "frontend/menu.h"
#include "frontend/widget_support.h"

cTextCrawl* textCrawl = nullptr;

namespace {
constexpr int32_t kCrawlCentreX = kMenuWidth / 2;
int textWidth(int font, const char* text) { return fontLib ? fontLib->textWidth(font, text) : 0; }
}  // namespace

int cTextCrawl::init(const tTextArea& a, const char* text, const char* voiceName, int32_t t, int32_t f) {
    release();
    area = a, tag = t, font = f;
    std::snprintf(voice, sizeof voice, "%s", voiceName ? voiceName : "");
    lineHeight = fontLib ? fontLib->lineHeight(f) : 0;
    pace = {c32(234), std::max(c32(233), 1), c32(264)};
    if (lines.init(LIST_APPEND, 192, 192)) wrapIntoList(text ? text : "", f, a.w, lines);
    start();
    return 1;
}

void cTextCrawl::start() {
    if (lines.count() == 0) return;
    startY = currentY = area.y + area.h;
    lines.seek(0);
    for (int32_t i = 0; int32_t node = lines.next(); ++i) lines.setValue(node, startY + i * lineHeight);
    if (menu) menu->markAll();
    startTick = menuNow();
    if (soundManager) soundManager->stopVoiceClip();
    voiceStarted = 0;
}

int32_t cTextCrawl::lastLineY() {
    const int32_t node = lines.seek(lines.count() - 1);
    return node ? lines.value(node) : 0;
}

void cTextCrawl::markLine(const char* text, int32_t y) const {
    const int w = textWidth(font, text);
    markArea(kCrawlCentreX - w / 2, y, w, lineHeight);
}

int cTextCrawl::step() {
    if (lines.count() == 0 || lastLineY() < area.y - lineHeight) return 0;
    const int32_t now = menuNow();
    if (!voiceStarted && now - startTick > pace.voiceDelay) {
        if (soundManager) soundManager->playVoiceClip(voice);
        voiceStarted = 1;
    }
    const int32_t target = startY - pace.pixelsPerStep * ((now - startTick) / pace.ticksPerStep);
    if (currentY - target < pace.pixelsPerStep) return 1;
    currentY = target;
    lines.seek(0);
    for (int32_t i = 0; int32_t node = lines.next(); ++i) {
        const int32_t was = lines.value(node), y = target + i * lineHeight;
        if (inView(was)) markLine(lines.text(node), was);
        lines.setValue(node, y);
        if (inView(y)) markLine(lines.text(node), y);
    }
    // Ends in the step that moves the last line out, so the end falls on the
    // same tick whatever the frame rate.
    return lastLineY() < area.y - lineHeight ? 0 : 1;
}

void cTextCrawl::draw() {
    if (!fontLib) return;
    lines.seek(0);
    while (int32_t node = lines.next()) {
        const int32_t y = lines.value(node);
        if (!inView(y)) continue;
        const char* text = lines.text(node);
        const int w = textWidth(font, text);
        if (areaDirty(kCrawlCentreX - w / 2, y, w, lineHeight))
            fontLib->drawTextInColour(font, kCrawlCentreX - w / 2, y, text, 0x0618, 0xFFFF);
    }
}

void cTextCrawl::release() {
    if (soundManager) soundManager->stopVoiceClip();
    voiceStarted = 0;
    area = {};
    lines.release();
}
