#include "demo_content.h"

void addDemoResearch(DataFileWriter&) {}
