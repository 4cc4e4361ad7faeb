// cAnimSequencer: the cursor's animations. Steps the current one in time and
// writes its frame's sprite and hot spot into the input library's cursor.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class cInputLib;
class cTimerLib;

constexpr int kCursorAnimFrames = 32;
constexpr size_t kCursorAnimRecordSize = 148;

struct tCursorAnim {
    int32_t hotX = 0, hotY = 0;
    int32_t frameCount = 1;
    int32_t pingPong = 0;
    int32_t delay = 0;
    int32_t sprites[kCursorAnimFrames] = {};
};

// False (with `why`) for a short section or an animation of 0 or more than 32 frames.
bool parseCursorAnimSection(const uint8_t* data, size_t size, std::vector<tCursorAnim>& out, std::string& why);

class cAnimSequencer {
public:
    cAnimSequencer() = default;
    ~cAnimSequencer() { release(); }
    cAnimSequencer(const cAnimSequencer&) = delete;
    cAnimSequencer& operator=(const cAnimSequencer&) = delete;

    // A missing or refused section (logged) changes nothing; 1 when loaded.
    int load(const std::string& file, const char* tag, cInputLib* target, cTimerLib* timer);
    int loadRecords(std::vector<tCursorAnim> records, cInputLib* target, cTimerLib* timer);
    // Numbers beyond the loaded animations are ignored.
    void select(int n);
    int step();
    void restart();
    void release();

    int animCount() const { return int(records_.size()); }
    int currentAnim() const { return currentAnim_; }
    int frame() const { return frame_; }

private:
    int32_t now() const;
    void show();

    cInputLib* target_ = nullptr;
    cTimerLib* timer_ = nullptr;
    std::vector<tCursorAnim> records_;
    int currentAnim_ = 0;
    int frame_ = 0;
    int direction_ = 1;
    int32_t lastStep_ = 0;
};

extern cAnimSequencer* mouseAnim;
