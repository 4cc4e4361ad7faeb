// The process-wide services (the singletons every subsystem reaches through a
// global pointer) in one table that the start-up and the shutdown both walk.
#pragma once
#include <span>

struct tProcessService {
    const char* name;      // the global's name, as the shutdown reports it
    bool (*exists)();
    // Place in the start-up's allocation of services, 1 first; 0 for the
    // services that their own start-up step creates later.
    int createRank;
    void (*create)();
    void (*release)();     // releases, frees, and clears the pointer
};

// In release order: a service comes before the services it uses.
std::span<const tProcessService> processServices();

// Allocates, in createRank order, every service with a rank; one that runs out
// of memory stays null (see processServicesCreated).
void createProcessServices();
// True when every service with a rank exists.
bool processServicesCreated();
