// The log redirected to a file of the test's own while the object lives, and
// the lines written to it.
#pragma once
#include <sstream>
#include <string>
#include <vector>

#include "base/log_file.h"
#include "test_support.h"

struct tLogCapture {
    testsupport::TempDir dir;
    cLogFile log;
    cLogFile* previous = logFile;

    tLogCapture() {
        log.open(dir.file("veskarn.log"));
        logFile = &log;
    }
    ~tLogCapture() { logFile = previous; }
    tLogCapture(const tLogCapture&) = delete;
    tLogCapture& operator=(const tLogCapture&) = delete;

    // The lines that hold `text`.
    std::vector<std::string> lines(const std::string& text) {
        std::istringstream in(testsupport::readFile(log.path()));
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);)
            if (line.find(text) != std::string::npos) out.push_back(line);
        return out;
    }
};
