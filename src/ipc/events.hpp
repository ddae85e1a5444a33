// The 26 back-end events: their names and the broadcast to every page. Each emitter ignores a
// failed emit and goes on; the pages' own bus "pemo://bus" is relayed by the host, never here.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/host.hpp"

namespace pemo::ipc::event {

inline constexpr std::string_view kPetDragMotion = "pemo://pet-drag-motion";
inline constexpr std::string_view kPetDragEnded = "pemo://pet-drag-ended";
inline constexpr std::string_view kPetStroll = "pemo://pet-stroll";
inline constexpr std::string_view kPetGaze = "pemo://pet-gaze";
inline constexpr std::string_view kPetDizzy = "pemo://pet-dizzy";
inline constexpr std::string_view kKeyStrike = "pemo://key-strike";
inline constexpr std::string_view kActivityTick = "pemo://activity-tick";
inline constexpr std::string_view kCompanionSample = "pemo://companion-sample";
inline constexpr std::string_view kCompanionInterrupt = "pemo://companion-interrupt";
inline constexpr std::string_view kMagicState = "pemo://magic-state";
inline constexpr std::string_view kPetTouchFeedback = "pemo://pet-touch-feedback";
inline constexpr std::string_view kPetPatFeedback = "pemo://pet-pat-feedback";
inline constexpr std::string_view kPetFarewell = "pemo://pet-farewell";
inline constexpr std::string_view kCompanionEnabledChanged = "pemo://companion-enabled-changed";
inline constexpr std::string_view kCompanionPersonaSwitched = "pemo://companion-persona-switched";
inline constexpr std::string_view kCompanionOverlayUpdated = "pemo://companion-overlay-updated";
inline constexpr std::string_view kOpenCompanionSettings = "pemo://open-companion-settings";
inline constexpr std::string_view kAgentStatus = "pemo://agent-status";
inline constexpr std::string_view kOpenOnboarding = "pemo://open-onboarding";
inline constexpr std::string_view kOptimizerOpened = "pemo://optimizer-opened";
inline constexpr std::string_view kPopupPlacement = "pemo://popup-placement";
inline constexpr std::string_view kOptimizerManualHeight = "pemo://optimizer-manual-height";
inline constexpr std::string_view kOptimizeStream = "pemo://optimize-stream";
inline constexpr std::string_view kUpdateAvailable = "pemo://update-available";
inline constexpr std::string_view kUpdateProgress = "pemo://update-progress";
inline constexpr std::string_view kUserPreferencesUpdated = "pemo://user-preferences-updated";

inline constexpr std::array<std::string_view, 26> kAll{kPetDragMotion,
                                                       kPetDragEnded,
                                                       kPetStroll,
                                                       kPetGaze,
                                                       kPetDizzy,
                                                       kKeyStrike,
                                                       kActivityTick,
                                                       kCompanionSample,
                                                       kCompanionInterrupt,
                                                       kMagicState,
                                                       kPetTouchFeedback,
                                                       kPetPatFeedback,
                                                       kPetFarewell,
                                                       kCompanionEnabledChanged,
                                                       kCompanionPersonaSwitched,
                                                       kCompanionOverlayUpdated,
                                                       kOpenCompanionSettings,
                                                       kAgentStatus,
                                                       kOpenOnboarding,
                                                       kOptimizerOpened,
                                                       kPopupPlacement,
                                                       kOptimizerManualHeight,
                                                       kOptimizeStream,
                                                       kUpdateAvailable,
                                                       kUpdateProgress,
                                                       kUserPreferencesUpdated};

// Letters, digits, '-', '/', ':' and '_' only.
[[nodiscard]] bool is_valid_name(std::string_view name);

// Broadcasts one event to every page; a failure (bad name, no page, host error) is dropped.
void emit(platform::Host& host, std::string_view name, const std::string& payload_json);
inline void emit_null(platform::Host& host, std::string_view name) { emit(host, name, "null"); }
void emit_bool(platform::Host& host, std::string_view name, bool value);
void emit_text(platform::Host& host, std::string_view name, std::string_view text);

}  // namespace pemo::ipc::event
