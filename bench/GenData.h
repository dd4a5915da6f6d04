#pragma once
// What the data generators share: a small seeded random source (the same
// seed gives the same data on every machine) and the words cards are made of.

#include <cstddef>
#include <cstdint>

namespace gendata {

class XorShift
{
  public:
    explicit XorShift(uint32_t seed) : fState(seed ? seed : 1) {}
    uint32_t Next()
    {
        fState ^= fState << 13;
        fState ^= fState >> 17;
        fState ^= fState << 5;
        return fState;
    }

  private:
    uint32_t fState;
};

inline const char* const kWords[] = {"Walnut", "Oslo",  "Birch", "Lima",  "Maple", "Quito",
                                     "Cedar",  "Accra", "Larch", "Hanoi", "Rowan", "Perth",
                                     "Aspen",  "Dakar", "Holly", "Tunis", "Alder", "Sofia"};
inline constexpr size_t kWordCount = sizeof(kWords) / sizeof(kWords[0]);

} // namespace gendata
