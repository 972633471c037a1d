#pragma once
// The name and version the reader shows: banner, start-up window, status row;
// and the product ids that written messages and tear lines carry.

inline constexpr const char* kProgramName = "Lectern/2 1.50.beta6";
inline constexpr const char* kProgramVersion = "1.50.beta6";
inline constexpr const char* kShortProductId = "LEC2 1.50.b6";
inline constexpr const char* kLongProductId = "Lectern/2 1.50.beta6+";
