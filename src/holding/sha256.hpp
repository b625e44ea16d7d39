#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vireloup {

// SHA-256 (FIPS 180-4), fed in pieces. What the holding folder uses to tell
// that a copy holds the same bytes as its original.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    void add(std::string_view bytes);
    // The digest as 64 lower-case hexadecimal digits; ends the feeding.
    std::string hex_digest();

private:
    void compress(const unsigned char* block);

    std::array<std::uint32_t, 8> state_{};
    std::array<unsigned char, 64> block_{};
    std::size_t block_used_ = 0;
    std::uint64_t total_bytes_ = 0;
    void* library_ = nullptr; // the system library's context, where it is used
};

} // namespace vireloup
