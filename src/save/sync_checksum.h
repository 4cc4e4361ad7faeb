// The 16-bit check value that machines compare to find a drifted world: a
// CRC with polynomial 0x8005, initial value 0, no reflection and no final
// XOR, taken two bytes at a time through a 65,536-entry table.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t kCrc16TableEntries = 65536;
// crc16Words writes this many zero bytes behind the data it checks.
constexpr size_t kCrc16Slack = 3;

// Entry i: the remainder of i x 2^16 divided by x^16 + x^15 + x^2 + 1.
void makeCrc16Table(uint16_t* table);
// The check value of `length` bytes. Writes three zero bytes at data[length]
// .. data[length + 2], so the buffer needs kCrc16Slack bytes of room behind
// the data; an odd length counts as if one zero byte followed it.
int32_t crc16Words(const uint16_t* table, uint8_t* data, size_t length);
