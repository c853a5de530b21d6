#ifndef OQLST_ENCODING_SHA256_H_
#define OQLST_ENCODING_SHA256_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace oqlst {

// The SHA-256 digest of `bytes`, as FIPS 180-4 defines it.
std::array<uint8_t, 32> Sha256(std::string_view bytes);

// The digest in base64 (RFC 4648, with its padding), the form a
// Content-Security-Policy's 'sha256-...' source takes.
std::string Sha256Base64(std::string_view bytes);

}  // namespace oqlst

#endif  // OQLST_ENCODING_SHA256_H_
