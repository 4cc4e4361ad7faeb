// The interface frame's command step: the active mode's panel input, the map
// targeting, the order's feedback marker and the modifier keys (alt moves in
// formation, shift queues). Its only product is `interf`'s pending order.
#pragma once

void processCommandInput();
