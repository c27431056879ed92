// VERDATA.MUL as the input (its first byte says how many of its last bytes are the
// patch source instead): the rebuild either leaves VERDATA.MUL byte for byte as it
// was, or writes exactly the old index with offsets moved 20 on, the new entry,
// the old data and the source; the temporary file never stays behind.

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/LittleEndian.h"
#include "datafiles/Verdata.h"
#include "fuzz/FuzzSupport.h"
#include "patching/VerdataRebuild.h"
#include "platform/FileOps.h"

using namespace tess;

namespace {

using Bytes = std::vector<std::uint8_t>;

// What a rebuild must write for this old file and source, or nothing when the old
// file is shorter than its own index or an entry's data lie in the index or beyond
// the end of the file (an animation entry reads at least its 548-byte block).
std::optional<Bytes> Expected(const Bytes& old, const Bytes& source, std::uint32_t blockId) {
    if (old.size() < 4) return std::nullopt;
    const std::int32_t count = LoadI32LE(old.data());
    if (count < 0 || 4 + 20 * static_cast<std::uint64_t>(count) > old.size()) return std::nullopt;
    const std::size_t indexEnd = 4 + 20 * static_cast<std::size_t>(count);
    Bytes out(4);
    StoreU32LE(out.data(), static_cast<std::uint32_t>(count) + 1);
    for (std::size_t at = 4; at < indexEnd; at += 20) {
        const std::uint64_t offset = LoadU32LE(old.data() + at + 8), length = LoadU32LE(old.data() + at + 12);
        const std::uint64_t reads = LoadU32LE(old.data() + at) == kFileIdAnim ? std::max<std::uint64_t>(length, 548) : length;
        if (offset < indexEnd || offset + reads > old.size()) return std::nullopt;
        Bytes entry(old.begin() + static_cast<std::ptrdiff_t>(at), old.begin() + static_cast<std::ptrdiff_t>(at + 20));
        StoreU32LE(entry.data() + 8, LoadU32LE(entry.data() + 8) + 20);
        out.insert(out.end(), entry.begin(), entry.end());
    }
    Bytes added(20);
    StoreU32LE(added.data(), kFileIdArt);
    StoreU32LE(added.data() + 4, blockId);
    StoreU32LE(added.data() + 8, static_cast<std::uint32_t>(old.size() + 20));
    StoreU32LE(added.data() + 12, static_cast<std::uint32_t>(source.size()));
    StoreU32LE(added.data() + 16, 1);
    out.insert(out.end(), added.begin(), added.end());
    out.insert(out.end(), old.begin() + static_cast<std::ptrdiff_t>(indexEnd), old.end());
    out.insert(out.end(), source.begin(), source.end());
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const fuzz::ScratchFolder dir;
    const std::size_t sourceSize = std::min<std::size_t>(data[0] % 64, size - 1);
    const Bytes old(data + 1, data + size - sourceSize);
    const Bytes source(data + size - sourceSize, data + size);
    fuzz::WriteAll(dir / "VERDATA.MUL", old);
    fuzz::WriteAll(dir / "mirtoc.dat", source);

    ProgramState& state = fuzz::StateFor(fuzz::Rules::FullEditor);
    state.Files.VerdataPath = dir / "VERDATA.MUL";
    state.Files.Verdata.Open(state.Files.VerdataPath.c_str(), "rb");
    state.PatchSourcePath = dir / "mirtoc.dat";
    state.PatchPending = true;
    const std::uint32_t blockId = kStaticBlockBase + data[0];
    const RebuildOutcome outcome =
        RebuildVerdata(state, {kFileIdArt, blockId}, state.PatchSourcePath, SystemFileOps(), nullptr);

    const std::optional<Bytes> expected = Expected(old, source, blockId);
    const Bytes now = fuzz::ReadAll(dir / "VERDATA.MUL");
    if (outcome == RebuildOutcome::Replaced ? (!expected || now != *expected) : now != old) __builtin_trap();
    if (outcome == RebuildOutcome::LeftInTmp || std::filesystem::exists(dir / "verdata.tmp")) __builtin_trap();
    if (state.PatchPending || !state.Files.Verdata.IsOpen()) __builtin_trap();
    return 0;
}
