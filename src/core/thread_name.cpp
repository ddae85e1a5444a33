#include "core/thread_name.hpp"

#include <pthread.h>

namespace pemo::core {

std::string os_thread_name(std::string_view name) { return std::string(name.substr(0, kMaxThreadNameBytes)); }

void name_current_thread(std::string_view name) {
  const std::string cut = os_thread_name(name);
  pthread_setname_np(pthread_self(), cut.c_str());
}

}  // namespace pemo::core
