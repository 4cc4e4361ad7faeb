// cCredits: the credits text of "[CREDITS_INFO]", rising from the bottom of
// the screen line by line in fonts and colours of its own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct tCreditLine {
    int32_t textOffset = 0;
    uint8_t font = 0, colour = 0;
    int32_t visible = 0, x = 0, y = 0;
};

struct tCreditsData {
    std::vector<uint8_t> colours;  // r, g, b per colour
    std::vector<tCreditLine> lines;
    std::vector<char> text;        // NUL-terminated strings
};

// False (with `why`, `out` untouched) when counts do not match the bytes, a
// line's text offset lies outside the text or its string has no end, or a
// colour index names no colour.
bool parseCredits(const uint8_t* data, size_t size, tCreditsData& out, std::string& why);
std::vector<uint8_t> buildCredits(const tCreditsData& credits);

class cCredits {
public:
    int load(const std::string& dataFile, const char* tag);
    void restart();
    int step();
    void draw();
    void release() { data_ = tCreditsData{}; }
    const tCreditsData& data() const { return data_; }
    const char* lineText(size_t i) const { return data_.text.data() + data_.lines[i].textOffset; }

private:
    int lineWidth(size_t i) const;
    tCreditsData data_;
    int32_t lastStepTick_ = 0;
};

extern cCredits* credits;
