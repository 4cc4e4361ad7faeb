// The full library comes with the networking work; this holds the start-up
// and clean-up that the program's start-up and shutdown call.
#pragma once

class cSocketLib {
public:
    cSocketLib() = default;
    ~cSocketLib() { cleanup(); }
    cSocketLib(const cSocketLib&) = delete;
    cSocketLib& operator=(const cSocketLib&) = delete;

    // 0 on success, as the system call it stands for. The platform's sockets
    // need no start-up of their own, so it always succeeds.
    int startup();
    void cleanup() { started_ = false; }
    bool started() const { return started_; }

private:
    bool started_ = false;
};

extern cSocketLib* socketLib;
