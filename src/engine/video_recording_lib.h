// cVideoRecordingLib: the film recorder. Copies the battle view of each new
// frame into a memory buffer and writes the frames as 24-bit BMP files,
// reduced by an integer factor, when the program ends.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/pixel_format.h"

class cGraphicsLib;

class cVideoRecordingLib {
public:
    cVideoRecordingLib() = default;
    ~cVideoRecordingLib() { release(); }
    cVideoRecordingLib(const cVideoRecordingLib&) = delete;
    cVideoRecordingLib& operator=(const cVideoRecordingLib&) = delete;

    // A cleared buffer of megabytes x 2^20 bytes; 0 (size 0) when it cannot be had.
    int init(int megabytes, cGraphicsLib* graphics);
    // Where the frames go ("<folder>/FILM" gives FILM0000.BMP, ...). A new
    // recording writes the frames of the previous one first, so recordings
    // in one run number their files on instead of overwriting each other.
    void setPrefix(const std::string& prefix) { prefix_ = prefix; }
    void setCapture(int x, int y, int width, int height, int scale);
    // 0 when the buffer is full; 1 otherwise (also when the frame was skipped
    // because the target could not be locked).
    int captureFrame();
    // Writes the captured frames as prefix%04d.BMP and empties the buffer.
    void writeFilm(const std::string& prefix);
    void release();

    int framesCaptured() const { return frames_; }
    int frameCapacity() const { return capacity_; }
    int nextFileNumber() const { return nextFile_; }

private:
    void writeFrame(const std::string& path, const uint16_t* frame) const;

    cGraphicsLib* graphics_ = nullptr;
    std::vector<uint16_t> buffer_;
    int64_t frameBytes_ = 0;
    int frames_ = 0;
    int capacity_ = 0;
    int scale_ = 1;
    int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
    tPixelFormat format_;
    std::string prefix_;
    int nextFile_ = 0;
};

extern cVideoRecordingLib videoRecording;
