// The full library comes with the online-service work; this holds the key
// container name that start-up gives it. No keys exist yet.
#pragma once
#include <string>

class cCryptographyLib {
public:
    cCryptographyLib() = default;
    ~cCryptographyLib() { release(); }
    cCryptographyLib(const cCryptographyLib&) = delete;
    cCryptographyLib& operator=(const cCryptographyLib&) = delete;

    // 1 ok; 0 without a container name.
    int init(const char* containerName, int flags);
    const std::string& containerName() const { return containerName_; }
    void release();

private:
    std::string containerName_;
    int flags_ = 0;
};

extern cCryptographyLib* cryptographyLib;
