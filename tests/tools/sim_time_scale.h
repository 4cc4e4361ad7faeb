// The time scale of multi-machine runs on real timers (--time-scale F makes
// every machine's time-outs end F times sooner). A machine starved of the
// cores for a moment must not be taken for a silent one, so the timers run
// slower under the sanitizers, where every turn costs several times more, and
// on a machine whose cores are all busy with other work when the run starts.
#pragma once
#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSimSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSimSanitized = true;
#else
constexpr bool kSimSanitized = false;
#endif
#else
constexpr bool kSimSanitized = false;
#endif

// True when the last minute's load average exceeds the number of cores this
// process may run on. A run held to two cores of a bigger machine (taskset)
// counts two, as on a two-core machine: the load average is the whole
// machine's and cannot tell whether those two are free, and with the other
// tests of a ctest run on them they seldom are.
inline bool simMachineBusy() {
    double load = 0;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = 0;
        std::fclose(f);
    }
    unsigned cores = std::thread::hardware_concurrency();
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        cores = std::min(cores > 0 ? cores : 1024u, unsigned(CPU_COUNT(&allowed)));
    return cores > 0 && load > double(cores);
}

inline std::string simTimeScale(const char* normal) {
    if (kSimSanitized) return "8";
    if (simMachineBusy()) return "4";
    return normal;
}

// The long battles of the golden and hook tests run their first part only
// under the sanitizers: the release run compares every turn, and the memory
// faults the sanitizers look for show in the first turns of each kind of work
// (those battles start fighting early). `share` of the turns, at least one.
inline int turnsUnderSanitizers(int turns, int share) {
    return kSimSanitized ? std::max(1, turns / share) : turns;
}

// A battle played a second time to show that it repeats turn for turn: under
// the sanitizers the repeat plays its first quarter and is compared with the
// first run's same turns. Loading a battle over the last one's leftovers and
// every kind of work of its opening turns are what the sanitizers look at
// there; the release run repeats every turn.
inline int repeatTurnsUnderSanitizers(int turns) { return turnsUnderSanitizers(turns, 4); }
