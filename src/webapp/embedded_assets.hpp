// The asset table compiled into this executable from the front-end build (library
// pemo_webapp_assets; the build generates its definition).
#pragma once

#include "webapp/asset_table.hpp"

namespace pemo::webapp {

[[nodiscard]] const EmbeddedAssetTable& embedded_assets();

}  // namespace pemo::webapp
