// Order validation: the per-code rules, the repeat rule and the operand checks.
#include "world/order_validation.h"

int isOrderValid(uint32_t, tOrder&) { return 0; }  // filled below
