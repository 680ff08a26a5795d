// SPDX-License-Identifier: Apache-2.0
#include "wire/drop_reason.h"

namespace lumivane {

std::string_view drop_reason_text(DropReason reason) {
  switch (reason) {
    case DropReason::NotArtNet:
      return "not Art-Net";
    case DropReason::UnhandledOpCode:
      return "unhandled OpCode";
    case DropReason::TooShort:
      return "too short";
    case DropReason::BadLength:
      return "bad length";
    case DropReason::NotE131:
      return "not E1.31";
    case DropReason::WrongVector:
      return "wrong vector";
    case DropReason::AlternateStartCode:
      return "alternate START code";
    case DropReason::OutOfSequence:
      return "out of sequence";
    case DropReason::TooManySources:
      return "too many sources";
    case DropReason::UniverseOutOfRange:
      return "universe out of range";
    case DropReason::TooLong:
      return "too long";
    case DropReason::OtherPort:
      return "other port";
    case DropReason::OtherInterface:
      return "other interface";
    case DropReason::UnicastCopy:
      return "unicast copy";
    case DropReason::SocketCopy:
      return "copy for another socket";
    case DropReason::ReceiveBufferFull:
      return "receive buffer full";
    case DropReason::Count:
      break;
  }
  return "unknown";
}

}  // namespace lumivane
