// A test program's raw-input counters and their decoder, as the composition root makes them for the
// program: they live for the rest of the process, since the desktop's watcher threads, started once
// per process, report into them until it ends.
#pragma once

#include "platform/raw_input.hpp"
#include "sensing/raw_input_decoder.hpp"

namespace pemo::test {

inline sensing::RawInputDecoder& process_raw_input() {
  static platform::RawInputCounters counters;
  static sensing::RawInputDecoder decoder(counters);
  return decoder;
}

}  // namespace pemo::test
