#pragma once

#include <ctime>

// The broken-down local time of `when`, safe to call from any thread.
std::tm LocalTime(std::time_t when);
