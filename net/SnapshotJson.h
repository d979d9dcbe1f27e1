#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

#include "FeedPort.h"

// What the hall's looks are dressed in, from the settings: the snapshot's colours and font.
// "normal", "alarm", "timeout", "overtime": the look's name on the wire.
const char* LookName(ClockLook look);

struct HallStyle {
    std::string background = "#ffc4c4";
    // The ink of the normal, alarm, time-out and overtime looks, "#rrggbb".
    std::array<std::string, 4> ink = {"#000000", "#000000", "#000000", "#000000"};
    std::string font;
};

// Milliseconds of the steady clock: the server time of the protocol.
int64_t ServerMs(std::chrono::steady_clock::time_point t);

// The snapshot as the protocol's "state" message (version 1), one line of JSON.
std::string SnapshotJson(const ClockSnapshot& snapshot, const HallStyle& style,
                         std::chrono::steady_clock::time_point now);

const char* RunPhaseName(RunPhase phase);
