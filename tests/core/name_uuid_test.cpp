// SPDX-License-Identifier: Apache-2.0
#include "core/name_uuid.h"

#include <gtest/gtest.h>

#include <string>

namespace lumivane {
namespace {

// The namespace for URLs (RFC 9562 §6.6).
constexpr Uuid NAMESPACE_URL = {0x6b, 0xa7, 0xb8, 0x11, 0x9d, 0xad, 0x11, 0xd1,
                                0x80, 0xb4, 0x00, 0xc0, 0x4f, 0xd4, 0x30, 0xc8};

Uuid v5(const Uuid& name_space, const std::string& name) {
  return uuid_v5(name_space, {reinterpret_cast<const std::uint8_t*>(name.data()), name.size()});
}

TEST(NameUuid, Version5MatchesKnownUuids) {
  const struct {
    Uuid name_space;
    std::string name;
    std::string uuid;
  } cases[] = {
      // RFC 9562 Appendix A.4.
      {UUID_NAMESPACE_DNS, "www.example.com", "2ed6657d-e927-568b-95e1-2665a8aea6a2"},
      // From an independent implementation.
      {UUID_NAMESPACE_DNS, "python.org", "886313e1-3b8a-5372-9b90-0c9aee199e5d"},
      {UUID_NAMESPACE_DNS, "", "4ebd0208-8328-5d69-8c44-ec50939c0967"},
      {NAMESPACE_URL, "https://www.example.com/", "3d3ed9d2-aa3d-5fa6-90e8-ed662e90f559"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Uuid uuid = v5(c.name_space, c.name);
    EXPECT_EQ(format_uuid(uuid), c.uuid);
    EXPECT_EQ(uuid[6] >> 4, 5) << "version";
    EXPECT_EQ(uuid[8] >> 6, 0b10) << "variant";
  }
}

TEST(NameUuid, TheNamespaceSeparatesEqualNames) {
  EXPECT_NE(v5(UUID_NAMESPACE_DNS, "www.example.com"), v5(NAMESPACE_URL, "www.example.com"));
}

}  // namespace
}  // namespace lumivane
