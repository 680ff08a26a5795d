// SPDX-License-Identifier: Apache-2.0
#include "platform/thread_name.h"

#include <pthread.h>

#include <cstring>

namespace lumivane {

void name_this_thread(const char* name) {
  constexpr std::size_t LONGEST = 15;  // the system refuses longer names whole
  char cut[LONGEST + 1] = {};
  std::strncpy(cut, name, LONGEST);
  pthread_setname_np(pthread_self(), cut);  // a name is a courtesy: failure changes nothing
}

}  // namespace lumivane
