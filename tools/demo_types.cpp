#include "demo_content.h"

void addDemoTypes(DataFileWriter&) {}
