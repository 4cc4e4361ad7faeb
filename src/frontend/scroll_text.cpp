// The briefing text: wrapped, scrolled and clipped to its area.
#include "frontend/scroll_text.h"

#include <algorithm>
#include <cstring>

#include "base/app_state.h"
#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
#include "engine/sound_manager.h"
#include "frontend/game_setup_fill.h"
#include "frontend/menu.h"
#include "frontend/menu_objects.h"
#include "frontend/text_widgets.h"
#include "frontend/widget_support.h"
#include "platform/clock.h"

cScrollText* briefingText = nullptr;

void wrapIntoList(const char* text, int font, int areaWidth, cStringList& lines) {
    const int margin = fontLib && fontLib->hasFont(font) ? fontLib->record(font).lineHeight : 0;
    wrapWalk(text, tWrapRule{font, areaWidth - margin, lines.entrySize(), true},
             [&](const char* line) { return lines.insert(line, 0) != 0; });
}

namespace {
void stopVoice() {
    if (soundManager) soundManager->stopVoiceClip();
}
}  // namespace

int cScrollText::init(const tTextArea& a, uint16_t c, int32_t f) {
    release();
    area = a, colour = c, font = f;
    centreX = a.x + a.w / 2;
    lineHeight = fontLib ? fontLib->lineHeight(f) : 0;
    pace = {c32(71), std::max(c32(148), 1), c32(263)};
    const size_t strip = size_t(std::max(a.w, 0)) * size_t(std::max(lineHeight, 0));
    above_.assign(strip, 0), below_.assign(strip, 0);
    if (!lines.init(LIST_APPEND, 96, 160)) return release(), 0;
    // The briefing comes from a map: it is read within its field only.
    const auto& field = appState.mapInfo.briefingText;
    char text[sizeof field + 1] = {};
    std::memcpy(text, field, sizeof field);
    wrapIntoList(text, f, a.w, lines);
    state = lines.count() > 0 ? SCROLL_RUNNING : SCROLL_IDLE;
    blinkPhase = 0;
    start();
    return 1;
}

void cScrollText::start() {
    if (state < SCROLL_RUNNING) return;
    lines.seek(0);
    for (int32_t i = 0; int32_t node = lines.next(); ++i) lines.setValue(node, area.y + area.h + i * lineHeight);
    lastStepTick = startTick = menuNow();
    markArea();
    stopVoice();
    voiceStarted = 0;
    state = SCROLL_RUNNING;
}

void cScrollText::skip() {
    if (state > SCROLL_FINISHED) return;
    stopVoice();
    voiceStarted = 0;
    state = appState.gameSetup.singlePlayer ? SCROLL_IDLE : SCROLL_BLINKING;
    markArea();
}

int32_t cScrollText::lastLineY() {
    const int32_t node = lines.seek(lines.count() - 1);
    return node ? lines.value(node) : area.y - lineHeight - 1;
}

void cScrollText::step() {
    const int32_t now = menuNow();
    if (state == SCROLL_BLINKING) {
        const int32_t phase = (plat::tickCount() >> 9) & 1;
        if (phase != blinkPhase && groupBoxes) groupBoxes[0].markDirty();
        blinkPhase = phase;
        return;
    }
    if (state != SCROLL_RUNNING) return;
    if (lastLineY() < area.y - lineHeight) {
        state = SCROLL_FINISHED;
        markArea();
        return;
    }
    if (!voiceStarted && now - startTick > pace.voiceDelay) {
        if (soundManager) soundManager->playVoiceClip(appState.mapInfo.briefingVoice);
        voiceStarted = 1;
    }
    if (now - lastStepTick < pace.ticksPerStep) return;
    lastStepTick += pace.ticksPerStep;
    lines.seek(0);
    while (int32_t node = lines.next()) lines.setValue(node, lines.value(node) - pace.pixelsPerStep);
    markArea();
}

void cScrollText::markArea() const { ::markArea(area.x, area.y, area.w, area.h); }

void cScrollText::drawCentred(const char* text, uint16_t textColour) const {
    const int w = fontLib->textWidth(font, text);
    const int y = area.y + area.h / 2 - lineHeight / 2;
    if (areaDirty(centreX - w / 2, y, w, lineHeight)) fontLib->drawTextInColour(font, centreX - w / 2, y, text, textColour, textColour);
}

// Copies the lineHeight rows from `top` between the draw target and a strip,
// within the target's bounds; drawing lines over the area's edges and putting
// the strips back clips them without clipping every glyph.
void cScrollText::keepStrip(std::vector<uint16_t>& strip, int32_t top, bool restore) const {
    cSurface* target = graphicsLib ? graphicsLib->target() : nullptr;
    if (!target || !target->exists() || strip.empty()) return;
    const int32_t left = std::max(area.x, 0), right = std::min(area.x + area.w, target->width());
    for (int32_t r = 0; r < lineHeight && left < right; ++r) {
        const int32_t y = top + r;
        if (y < 0 || y >= target->height()) continue;
        uint16_t* row = target->row(y) + left;
        uint16_t* kept = strip.data() + size_t(r) * size_t(area.w) + size_t(left - area.x);
        if (restore) std::copy(kept, kept + (right - left), row);
        else std::copy(row, row + (right - left), kept);
    }
}

void cScrollText::draw() {
    if (!fontLib) return;
    if (state == SCROLL_IDLE) return drawCentred(menuText(107), colour);
    if (state == SCROLL_FINISHED) return drawCentred(menuText(108), colour);
    if (state == SCROLL_BLINKING) {
        if (blinkPhase) drawCentred(menuText(146), 0xE71C);
        return;
    }
    keepStrip(above_, area.y - lineHeight, false);
    keepStrip(below_, area.y + area.h, false);
    lines.seek(0);
    while (int32_t node = lines.next()) {
        const int32_t y = lines.value(node);
        if (y < area.y - lineHeight || y >= area.y + area.h) continue;
        const char* text = lines.text(node);
        const int w = fontLib->textWidth(font, text);
        if (areaDirty(centreX - w / 2, y, w, lineHeight)) fontLib->drawTextInColour(font, centreX - w / 2, y, text, colour, 0xFFFF);
    }
    keepStrip(above_, area.y - lineHeight, true);
    keepStrip(below_, area.y + area.h, true);
}

void cScrollText::stopVoiceClip() { stopVoice(); }

void cScrollText::release() {
    stopVoice();
    above_.clear(), below_.clear();
    lines.release();
    area = {};
    lastStepTick = startTick = voiceStarted = blinkPhase = 0;
    state = SCROLL_IDLE;
}
