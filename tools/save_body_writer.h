// Builds the body of a small saved game by hand (two players, a W x H map of
// empty cells, no objects, no orders, no computer player): the fixture of the
// save tests and the seed of the body fuzz target. It holds the blocks the
// game writes so far, in their order: players, cells and battle state,
// objects, command queue, battle map, computer player.
#pragma once
#include <cstdint>
#include <vector>

std::vector<uint8_t> buildSmallSaveBody(int32_t width, int32_t height);
