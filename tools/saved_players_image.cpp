// A sound saved player table for tests and fuzzing.
#include "saved_players_image.h"

SavedPlayersImage::SavedPlayersImage(int32_t count) {
    cPlayerTable from;
    from.allocate(count);
    tBaseNode* n = from.nodes();
    // Node 1 ends in 2, the link to node 2, whose 0 ends the chain.
    n[1] = {10, 12, 4, 5, 2};
    n[2] = {11, 13, 6, 7, 0};
    from.setNodeFreeHead(3);
    // Player 0 is filled in regardless, so count must be at least 1.
    tPlayerState& s = *from.state(0);
    s.numBases = 1;
    s.baseList[0] = {1, 2, 10, 12, 5, 6};
    s.baseRegion[0][0] = 0;
    info.assign(from.info(0), from.info(0) + count);
    state.assign(from.state(0), from.state(0) + count);
    nodes.assign(from.nodes(), from.nodes() + kBaseNodes);
    saved.count = count;
    saved.nodeFreeHead = from.nodeFreeHead();
    // Pointers are taken only after the assigns, which may move the vectors' storage.
    saved.nodes = nodes.data();
    saved.info = info.data();
    saved.state = state.data();
}

SavedPlayersImage::SavedPlayersImage(const SavedPlayersImage& other)
    : info(other.info), state(other.state), nodes(other.nodes), saved(other.saved) {
    // The copied pointers still lead into other's vectors, so they are aimed at this object's own.
    saved.nodes = nodes.data();
    saved.info = info.data();
    saved.state = state.data();
}
