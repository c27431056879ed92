/*
 * Locates animdata.mul through the config file and reads its 548-byte blocks, turning the frame
 * counts of each block's records into a list of animated tile numbers. AnimDataPath takes the
 * fifth line of the config text through FifthConfigLine. It falls back to the usual file name only
 * when no config file opens and the folder holds the usual names. ListAnimatedTiles first scans
 * animdata.mul block by block from the start, then the blocks that VERDATA.MUL's animation entries
 * point at. AddAnimated feeds both sources into one list.
 */
#include "animation/AnimDataFile.h"

#include <fstream>
#include <iterator>

#include "datafiles/ConfigFile.h"
#include "datafiles/Verdata.h"
#include "platform/LittleEndian.h"

namespace tess {

namespace {

// The tile number is block * 8 + slot, so block 3, slot 5 gives tile 29. It is 64-bit because a
// VERDATA.MUL block id can lie beyond the static tiles.
void AddAnimated(std::vector<std::int64_t>& tiles, const AnimBlock& block, std::int64_t blockNumber) {
    for (std::size_t s = 0; s < kAnimRecordsPerBlock; ++s) {
        if (block.records[s].HasAnimation())
            tiles.push_back(blockNumber * static_cast<std::int64_t>(kAnimRecordsPerBlock) + static_cast<std::int64_t>(s));
    }
}

std::optional<AnimBlock> ReadNextAnimBlock(std::FILE* f) {
    std::array<std::uint8_t, kAnimBlockSize> bytes;
    // A short read, including one at end of file, yields nothing rather than a partly filled
    // block.
    if (!ReadExact(f, bytes.data(), bytes.size())) return std::nullopt;
    return AnimBlock::FromBytes(bytes);
}

}  // namespace

std::optional<std::string> FifthConfigLine(std::string_view text) {
    int line = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        // Each line end found raises the count, and on the fifth the text from start up to that
        // end is returned. For example, in "a\r\nb\nc\rd\ne\n" the fifth line is "e".
        if (++line == 5) return std::string(text.substr(start, i - start));
        // A CR LF pair is one line end, and skipping its LF keeps it from counting as an extra
        // empty line.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // A last line without a line end counts when it holds something.
    if (line == 4 && start < text.size()) return std::string(text.substr(start));
    return std::nullopt;
}

std::optional<std::string> AnimDataPath() {
    std::ifstream in(ConfigFilePath(), std::ios::binary);
    // Without a readable config file, the usual name is tried only when HoldsUsualDataFiles
    // confirms the folder has those files; otherwise the result is nothing.
    if (!in) return HoldsUsualDataFiles() ? std::optional(FindDataFile(kUsualDataFileNames[4])) : std::nullopt;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::optional<std::string> line = FifthConfigLine(text);
    if (!line) return std::nullopt;
    return FindDataFile(*line);
}

std::optional<AnimBlock> ReadAnimBlock(std::FILE* f, std::int64_t offset) {
    if (!SeekFile(f, offset)) return std::nullopt;
    return ReadNextAnimBlock(f);
}

std::vector<std::int64_t> ListAnimatedTiles(std::FILE* animData, std::FILE* verdata,
                                            std::span<const VerdataEntry> entries) {
    std::vector<std::int64_t> tiles;
    // If seeking to the start fails, the animdata.mul part is skipped, but the VERDATA.MUL entries
    // are still read.
    if (SeekFile(animData, 0)) {
        for (std::size_t b = 0; b < kAnimBlockCount; ++b) {
            const std::optional<AnimBlock> block = ReadNextAnimBlock(animData);
            // Scanning stops at the first block the file does not hold whole, so a truncated file
            // contributes only its complete blocks, and at most 2048 are read.
            if (!block) break;
            AddAnimated(tiles, *block, static_cast<std::int64_t>(b));
        }
    }
    for (const VerdataEntry& e : entries) {
        if (e.fileId != kFileIdAnim) continue;
        // The entry's blockId, not its position in the index, numbers the tiles; a block that
        // cannot be read whole adds nothing.
        if (const std::optional<AnimBlock> block = ReadAnimBlock(verdata, e.offset)) AddAnimated(tiles, *block, e.blockId);
    }
    return tiles;
}

}  // namespace tess
