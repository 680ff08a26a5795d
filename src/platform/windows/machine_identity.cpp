// SPDX-License-Identifier: Apache-2.0
#include <windows.h>

#include <array>

#include "platform/machine_identity.h"

namespace lumivane {

// The GUID Windows gives the installation, kept in the registry from boot to boot.
std::string machine_identity() {
  std::array<char, 128> guid{};
  DWORD size = guid.size();
  if (::RegGetValueA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Cryptography", "MachineGuid",
                     RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY, nullptr, guid.data(), &size) == ERROR_SUCCESS &&
      guid[0] != '\0') {
    return std::string(guid.data());
  }
  return host_name();
}

std::string host_name() {
  std::array<char, 256> name{};
  DWORD size = name.size();
  if (!::GetComputerNameExA(ComputerNameDnsHostname, name.data(), &size)) return {};
  return std::string(name.data(), size);
}

}  // namespace lumivane
