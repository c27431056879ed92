#pragma once
// Finding and reading animdata.mul, and the tiles that have an animation.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "animation/AnimData.h"

namespace tess {

struct VerdataEntry;

// The fifth line of a fileloc.cfg text, exactly as it stands (no trimming). Lines
// end at a carriage return, a line feed or both; nothing when there are fewer than five.
std::optional<std::string> FifthConfigLine(std::string_view text);

// The path of animdata.mul: the fifth line of fileloc.cfg in the working
// directory, found as FindDataFile finds it. Nothing when that file cannot be read
// or has fewer than five lines; without fileloc.cfg, in a folder that holds the data
// files by their usual names (HoldsUsualDataFiles), the usual name as found.
std::optional<std::string> AnimDataPath();

// The 548-byte block at `offset` of f; nothing when f ends before the block does.
std::optional<AnimBlock> ReadAnimBlock(std::FILE* f, std::int64_t offset);

// The tiles that have an animation (a frame count other than 0), in this order:
// those of animdata.mul's first 2048 blocks, by block and slot, then for each
// animation entry (fileId 31) of `entries`, in index order, those of its block in
// VERDATA.MUL. A tile animated in more than one copy is listed for each. A block
// that either file holds only in part, or not at all, animates nothing. (A block
// id of VERDATA.MUL may lie far beyond the static tiles: the numbers are 64-bit.)
std::vector<std::int64_t> ListAnimatedTiles(std::FILE* animData, std::FILE* verdata,
                                            std::span<const VerdataEntry> entries);

}  // namespace tess
