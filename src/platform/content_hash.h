// A 64-bit checksum of bytes, to tell a file's content from another's and a damaged copy
// from a sound one (not against a deliberate forgery). Four lanes of 64-bit words, mixed
// by multiplication and rotation, read at several GB/s: a few milliseconds for tens of MB.
#pragma once

#include <cstdint>
#include <string_view>

namespace regdisc {

class ContentHash {
public:
    explicit ContentHash(std::uint64_t seed = 0);
    // Adds bytes; the result is the same however the bytes are cut into calls.
    void add(std::string_view bytes);
    void add(const void *bytes, std::size_t length)
    {
        add(std::string_view(static_cast<const char *>(bytes), length));
    }
    // The checksum of everything added so far.
    std::uint64_t value() const;

private:
    void round(const unsigned char *block);
    std::uint64_t lanes_[4];
    std::uint64_t total_ = 0;
    unsigned char pending_[32];
    std::size_t pendingLength_ = 0;
};

std::uint64_t contentHash(std::string_view bytes, std::uint64_t seed = 0);

}  // namespace regdisc
