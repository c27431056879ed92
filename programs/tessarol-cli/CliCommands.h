#pragma once
// The commands of tessarol-cli. Each takes the arguments after its own name and
// returns the exit code (CliSupport.h).

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tess {
class Bitmap;
class Messages;
}  // namespace tess

namespace tess::cli {

using Args = std::span<const std::string>;

int RunSample(Args args);
int RunInfo(Args args);
int RunTile(Args args);
int RunArt(Args args);
int RunAnim(Args args);
int RunVerdata(Args args);
// anim N --set ... [--new], after RunAnim has read a tile number from 0 to 16383.
int RunAnimSet(std::int32_t tile, Args args);

// Writes a picture as a whole file, PNG for a path ending in .png and BMP otherwise;
// false when it was not written (`said` hears why; the file at the path is as it was).
bool SavePictureFile(const Bitmap& picture, const std::string& path, Messages& said);

// The bytes of a PNG file of the picture; nothing when it could not be encoded.
std::optional<std::vector<std::uint8_t>> PngFileBytes(const Bitmap& picture);

void PrintUsage(std::FILE* out);
// Reports what is wrong with the command line, prints the usage to standard error; kUsage.
int UsageError(const std::string& why);

}  // namespace tess::cli
