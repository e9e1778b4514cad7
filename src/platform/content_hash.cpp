/*
 * Computes a seeded 64-bit checksum bit by bit as bytes arrive. add runs whole 32-byte blocks
 * through four lanes, one 8-byte word each, and keeps up to 31 trailing bytes in pending_ until a
 * later add completes that block. value folds the lanes, the total length and the pending tail
 * into the result without changing any state, so it can be read midway and adding can continue.
 */
#include "platform/content_hash.h"

#include <algorithm>
#include <cstring>

namespace regdisc {

namespace {

constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ULL;
constexpr std::uint64_t kPrime4 = 0x85EBCA77C2B2AE63ULL;
constexpr std::uint64_t kPrime5 = 0x27D4EB2F165667C5ULL;

inline std::uint64_t rotate(std::uint64_t x, int bits)
{
    // bits must lie between 1 and 63, since a shift by 64 is undefined.
    return (x << bits) | (x >> (64 - bits));
}

inline std::uint64_t word(const unsigned char *p)
{
    std::uint64_t w;
    // memcpy reads a word from any address, aligned or not.
    std::memcpy(&w, p, sizeof w);  // the machine's byte order: a checksum of this machine's files
    return w;
}

inline std::uint64_t mix(std::uint64_t lane, std::uint64_t w)
{
    return rotate(lane + w * kPrime2, 31) * kPrime1;
}

inline std::uint64_t fold(std::uint64_t h, std::uint64_t lane)
{
    return (h ^ mix(0, lane)) * kPrime1 + kPrime4;
}

}  // namespace

ContentHash::ContentHash(std::uint64_t seed)
    : lanes_{seed + kPrime1 + kPrime2, seed + kPrime2, seed, seed - kPrime1}
{
}

void ContentHash::round(const unsigned char *block)
{
    for (int i = 0; i < 4; ++i)
        lanes_[i] = mix(lanes_[i], word(block + 8 * i));
}

void ContentHash::add(std::string_view bytes)
{
    auto p = reinterpret_cast<const unsigned char *>(bytes.data());
    std::size_t length = bytes.size();
    total_ += length;
    if (pendingLength_ > 0) {
        // With 20 bytes pending and 50 added, 12 complete the block, which is mixed. Of the
        // remaining 38, one block goes through the loop and 6 are kept.
        const std::size_t take = std::min(length, sizeof pending_ - pendingLength_);
        std::memcpy(pending_ + pendingLength_, p, take);
        pendingLength_ += take;
        p += take;
        length -= take;
        if (pendingLength_ < sizeof pending_)
            return;
        round(pending_);
        pendingLength_ = 0;
    }
    // The lanes in locals: the bytes may alias the object's own, which would keep the
    // compiler storing and loading them at every block.
    std::uint64_t a = lanes_[0], b = lanes_[1], c = lanes_[2], d = lanes_[3];
    for (; length >= 32; p += 32, length -= 32) {
        a = mix(a, word(p));
        b = mix(b, word(p + 8));
        c = mix(c, word(p + 16));
        d = mix(d, word(p + 24));
    }
    lanes_[0] = a;
    lanes_[1] = b;
    lanes_[2] = c;
    lanes_[3] = d;
    std::memcpy(pending_, p, length);
    pendingLength_ = length;
}

std::uint64_t ContentHash::value() const
{
    std::uint64_t h =
        rotate(lanes_[0], 1) + rotate(lanes_[1], 7) + rotate(lanes_[2], 12) + rotate(lanes_[3], 18);
    for (const std::uint64_t lane : lanes_)
        h = fold(h, lane);
    // The total length enters the result as well as the bytes.
    h += total_;
    const unsigned char *p = pending_;
    std::size_t length = pendingLength_;
    // The tail enters as whole words, then single bytes: 13 pending bytes give one word and five
    // bytes.
    for (; length >= 8; p += 8, length -= 8)
        h = rotate(h ^ mix(0, word(p)), 27) * kPrime1 + kPrime4;
    for (; length > 0; ++p, --length)
        h = rotate(h ^ (*p * kPrime5), 11) * kPrime1;
    // These shifts and multiplications spread each bit of h over the whole result.
    h ^= h >> 33;
    h *= kPrime2;
    h ^= h >> 29;
    h *= kPrime3;
    h ^= h >> 32;
    return h;
}

std::uint64_t contentHash(std::string_view bytes, std::uint64_t seed)
{
    ContentHash hash(seed);
    hash.add(bytes);
    return hash.value();
}

}  // namespace regdisc
