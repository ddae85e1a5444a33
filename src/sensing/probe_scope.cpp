#include "sensing/probe_scope.hpp"

namespace pemo::sensing {

namespace {
thread_local const ProbeScope* t_scope = nullptr;
}  // namespace

bool ProbeScope::expired(Instant now) const {
  const bool moved_on = generation && generation->load() != value;
  return moved_on || now >= deadline;
}

const ProbeScope* current_probe_scope() { return t_scope; }

ProbeScopeGuard::ProbeScopeGuard(ProbeScope scope) : scope_(std::move(scope)), previous_(t_scope) { t_scope = &scope_; }

ProbeScopeGuard::~ProbeScopeGuard() { t_scope = previous_; }

}  // namespace pemo::sensing
