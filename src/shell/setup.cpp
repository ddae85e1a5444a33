#include "shell/setup.hpp"

namespace pemo::shell {

void setup_app(App& app) {
  (void)app.host.app_data_dir();
}

}  // namespace pemo::shell
