// The face layout as the TypeScript module the renderer imports (`faceLayout`).
#pragma once

#include <string>

#include "face_sheet.hpp"

namespace pemo::art {

[[nodiscard]] std::string face_layout_module(const FaceLayoutData& layout);

}  // namespace pemo::art
