// Stand-ins for the computer player's works, request pool and events until
// their own files arrive: the scheduler and the script module run on them.
// Each group goes away with the file that defines it for real (the linker
// then reports the second definition): ia_works.cpp (startWork, runWork,
// runSecondaryWork), ia_pool.cpp / ia_search.cpp (nextRequest, addRequest,
// removeRequest, findMainBase), ia_events.cpp (handleEvent).
#include "ai/ia.h"
