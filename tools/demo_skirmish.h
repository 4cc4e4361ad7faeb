// The demo skirmish under a built-in rule set: a map whose only resource site
// lies in the contested middle, too far from either start for a base, and the
// order stream in which one side builds an army and wipes the other out.
#pragma once
#include "map_writer.h"

// "Frontier.MAP": two starts on the west and east edges, the site between them.
MapFileParts frontierMap();
// The order stream (Maps/Frontier.orders), played under game type 1.
const char* frontierOrders();
