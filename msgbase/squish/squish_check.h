#pragma once
// A full consistency check of a Squish base on disk: the base header, both frame
// chains, the index against the message chain, and that no two frames overlap.
// It only reads; it is what tells whether a base is sound after a change.

#include <string>

namespace squish {

// The first inconsistency found, described in a line; empty when the base is sound.
std::string checkBase(const std::string& basePath);

}  // namespace squish
