#pragma once
// The name and version the reader shows: banner, start-up window, status row.

inline constexpr const char* kProgramName = "Lectern/2 1.50.beta6";
