// The cells and objects each effect type hits, and fire on objects.
#include "world/impact.h"

int directionOf(int, int, int, int) { return 0; }  // filled below
void damageCell(int, int, int, uint16_t) {}
void impactEffect(uint16_t) {}
void ignite(uint16_t, int, int) {}
