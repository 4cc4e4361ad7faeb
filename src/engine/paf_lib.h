// The full video library comes with the video work; this holds the bindings
// that start-up and shutdown use. No video is played yet.
#pragma once

class cGraphicsLib;
class cSoundLib;
class cTimerLib;

class cPafLib {
public:
    cPafLib() = default;
    ~cPafLib() { release(); }
    cPafLib(const cPafLib&) = delete;
    cPafLib& operator=(const cPafLib&) = delete;

    // 1 ok; `sound` may be null (a silent game). 0 without graphics or timer.
    int init(cGraphicsLib* graphics, cSoundLib* sound, cTimerLib* timer);
    bool initialised() const { return graphics_ != nullptr; }
    void release();

private:
    cGraphicsLib* graphics_ = nullptr;
    cSoundLib* sound_ = nullptr;
    cTimerLib* timer_ = nullptr;
};

extern cPafLib* pafLib;

// Plays a video of the disc's video folder full screen, calling frameCallback
// (when given) once per frame. 1 when played; 0 when not played, which is
// every case until the video player exists.
int playVideo(const char* name, int (*frameCallback)(int frame));
