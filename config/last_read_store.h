#pragma once
// "lectlast.dat": per area the last-read number, the message count, the
// personal-mail count and the scanned, new-mail and tagged flags, carried from
// one run to the next. Records of 16 bytes (tag length, three flag bytes,
// three int32 little-endian) followed by the tag.

#include <cstdio>
#include <string>

class AreaTable;

constexpr const char* kLastReadStoreName = "lectlast.dat";
constexpr size_t kLastReadHeadSize = 16;
constexpr size_t kLastReadTagLimit = 100;  // tags this long or longer are skipped on reading

// Fills the areas found in the stream; each area found gets the next store
// position (0, 1, 2, ...). Records of unknown areas are passed over; reading
// stops at the first incomplete record. Returns the number of areas found.
int readLastReadStore(FILE* stream, AreaTable& areas);
// As above from a file; a missing file changes nothing.
int readLastReadStore(const std::string& path, AreaTable& areas);
// Replaces the file with one record per non-separator area in table order.
bool writeLastReadStore(const std::string& path, const AreaTable& areas);
