// SPDX-License-Identifier: Apache-2.0
#include "core/name_uuid.h"

#include <algorithm>

#include "core/sha1.h"

namespace lumivane {

namespace {

// RFC 9562 §5.5: the version in the high nibble of octet 6, the variant 0b10 in the two
// high bits of octet 8.
constexpr std::size_t VERSION_OCTET = 6;
constexpr std::uint8_t VERSION_5 = 0x50;
constexpr std::size_t VARIANT_OCTET = 8;
constexpr std::uint8_t VARIANT_RFC = 0x80;

}  // namespace

Uuid uuid_v5(const Uuid& name_space, std::span<const std::uint8_t> name) {
  Sha1 hasher;
  hasher.update(name_space);
  hasher.update(name);
  const Sha1Digest digest = hasher.finish();
  Uuid uuid;
  std::copy_n(digest.begin(), uuid.size(), uuid.begin());
  uuid[VERSION_OCTET] = static_cast<std::uint8_t>((uuid[VERSION_OCTET] & 0x0F) | VERSION_5);
  uuid[VARIANT_OCTET] = static_cast<std::uint8_t>((uuid[VARIANT_OCTET] & 0x3F) | VARIANT_RFC);
  return uuid;
}

std::string format_uuid(const Uuid& uuid) {
  static constexpr char HEX[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < uuid.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
    text.push_back(HEX[uuid[i] >> 4]);
    text.push_back(HEX[uuid[i] & 0x0F]);
  }
  return text;
}

}  // namespace lumivane
