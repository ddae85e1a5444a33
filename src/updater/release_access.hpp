// How this run reaches release hosting: the addresses, the certificate authorities it trusts and
// the environment it reads the endpoint overrides and the signing-key override from. The
// composition root hands it in, so a test host can stand in for the real one.
#pragma once

#include <string>

#include "updater/update_endpoints.hpp"
#include "updater/update_hosting.hpp"

namespace pemo::updater {

struct ReleaseAccess {
  UpdateHosting hosting;
  std::string ca_bundle_file;  // "" = the system's certificate authorities
  EnvLookup env = process_environment;
};

}  // namespace pemo::updater
