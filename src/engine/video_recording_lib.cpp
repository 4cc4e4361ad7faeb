// The film recorder: frames into memory, then numbered BMP files.
#include "engine/video_recording_lib.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "engine/bmp_file.h"
#include "engine/graphics_lib.h"
#include "platform/files.h"

// Stores raw 16-bit frames back to back in one buffer and converts them only when a film is
// written, which keeps file work out of captureFrame(). init() provides the buffer and then
// setCapture() the frame size; until both have run in that order the capacity is 0 and
// captureFrame() reports a full buffer. release() drops frames without writing them, so
// writeFilm() has to come first.
cVideoRecordingLib videoRecording;

int cVideoRecordingLib::init(int megabytes, cGraphicsLib* graphics) {
    release();
    graphics_ = graphics;
    if (megabytes <= 0 || megabytes > 4096) return 0;
    try {
        buffer_.assign(size_t(megabytes) << 19, 0);  // 2^20 bytes in 16-bit pixels
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

void cVideoRecordingLib::setCapture(int x, int y, int width, int height, int scale) {
    // Done before the new values go in, because writeFrame() needs the size, scale and pixel
    // format the old frames were taken with. With no prefix set they are dropped.
    if (frames_ > 0 && !prefix_.empty()) writeFilm(prefix_);
    x_ = x, y_ = y, width_ = std::max(width, 0), height_ = std::max(height, 0);
    scale_ = std::max(scale, 1);
    if (graphics_) format_ = graphics_->format();
    frameBytes_ = int64_t(width_) * height_ * 2;
    // A 1 MB buffer holds 1048576 / 128000 = 8 frames of 320 x 200.
    capacity_ = frameBytes_ > 0 ? int(int64_t(buffer_.size()) * 2 / frameBytes_) : 0;
    frames_ = 0;
    std::fill(buffer_.begin(), buffer_.end(), uint16_t(0));
}

int cVideoRecordingLib::captureFrame() {
    if (frames_ >= capacity_) return 0;
    int pitch = 0;
    const tRect rect{x_, y_, x_ + width_, y_ + height_};
    if (!graphics_ || !graphics_->lockTarget(pitch, &rect)) return 1;
    uint16_t* out = buffer_.data() + size_t(frames_) * size_t(frameBytes_ / 2);
    cSurface& target = *graphics_->target();
    for (int row = 0; row < height_; ++row) {
        // The padding of the target's pitch is left out, since writeFrame() steps through a frame
        // by width_ alone.
        std::copy_n(target.row(y_ + row) + x_, width_, out + size_t(row) * size_t(width_));
    }
    ++frames_;
    return 1;
}

void cVideoRecordingLib::writeFrame(const std::string& path, const uint16_t* frame) const {
    const int w = width_ / scale_, h = height_ / scale_, n = scale_ * scale_;
    std::FILE* file = plat::openFile(path, "wb");
    if (!file) return;  // that frame is skipped
    const std::vector<uint8_t> header = bmpHeader(w, h);
    std::fwrite(header.data(), 1, header.size(), file);
    std::vector<uint8_t> row(size_t(bmpRowBytes(w)), 0);
    for (int k = 0; k < h; ++k) {
        // Counted from the bottom: height 201 at scale 2 gives tops from 199 down to 1, so the
        // leftover row is the topmost one.
        const int top = height_ - scale_ * (k + 1);  // bottom row first
        for (int c = 0; c < w; ++c) {
            int sum[3] = {0, 0, 0};
            for (int dy = 0; dy < scale_; ++dy) {
                for (int dx = 0; dx < scale_; ++dx) {
                    uint8_t r, g, b;
                    format_.toRgb888(frame[size_t(top + dy) * size_t(width_) + size_t(c * scale_ + dx)], r, g, b);
                    sum[0] += b, sum[1] += g, sum[2] += r;
                }
            }
            // Adding n / 2 rounds to the nearest value: a sum of 70 over 4 pixels gives 72 / 4 =
            // 18.
            for (int i = 0; i < 3; ++i) row[size_t(c) * 3 + size_t(i)] = uint8_t(std::min((sum[i] + n / 2) / n, 255));
        }
        std::fwrite(row.data(), 1, row.size(), file);
    }
    std::fclose(file);
}

void cVideoRecordingLib::writeFilm(const std::string& prefix) {
    for (int i = 0; i < frames_; ++i) {
        char number[24];
        // The number moves on even when the file cannot be opened, which leaves a gap in the
        // series.
        std::snprintf(number, sizeof number, "%04d.BMP", nextFile_++);
        writeFrame(prefix + number, buffer_.data() + size_t(i) * size_t(frameBytes_ / 2));
    }
    frames_ = 0;
}

void cVideoRecordingLib::release() {
    std::vector<uint16_t>().swap(buffer_);
    frameBytes_ = 0;
    frames_ = 0;
    capacity_ = 0;
}
