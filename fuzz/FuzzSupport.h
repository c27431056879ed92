#pragma once
// What the fuzz targets share. The readers work on std::FILE* streams and must meet
// real end-of-file and seek behaviour (a seek past the end succeeds, the read after
// it fails), so each input goes into a real file: one in-memory file made once per
// run and refilled per input, never a new file on a disk.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "datafiles/ArtDecoder.h"
#include "datafiles/ProgramState.h"
#include "platform/Messages.h"

namespace tess::fuzz {

// A regular file in memory (a memfd), reachable by path as well as by stream.
class InputFile {
public:
    InputFile() : fd_(memfd_create("tess-fuzz-input", 0)), path_("/proc/self/fd/" + std::to_string(fd_)) {
        if (fd_ < 0) __builtin_trap();
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile() { close(fd_); }

    // The file becomes `lead` zero bytes (a hole, nothing written), then the bytes.
    void Fill(const std::uint8_t* data, std::size_t size, std::size_t lead = 0) {
        if (ftruncate(fd_, 0) != 0 || ftruncate(fd_, static_cast<off_t>(lead)) != 0) __builtin_trap();
        if (size > 0 && pwrite(fd_, data, size, static_cast<off_t>(lead)) != static_cast<ssize_t>(size)) __builtin_trap();
        lead_ = lead;
    }
    void Fill(const std::vector<std::uint8_t>& bytes) { Fill(bytes.data(), bytes.size()); }

    // A new stream on the file at offset 0, with an offset of its own; the caller owns it.
    std::FILE* Open(const char* mode = "rb") const { return std::fopen(path_.c_str(), mode); }
    const std::string& Path() const { return path_; }

    // The bytes from `from` to the end of the file.
    std::vector<std::uint8_t> ReadFrom(std::size_t from) const {
        const off_t end = lseek(fd_, 0, SEEK_END);
        std::vector<std::uint8_t> bytes(end > static_cast<off_t>(from) ? static_cast<std::size_t>(end) - from : 0);
        if (!bytes.empty() && pread(fd_, bytes.data(), bytes.size(), static_cast<off_t>(from)) != static_cast<ssize_t>(bytes.size())) {
            __builtin_trap();
        }
        return bytes;
    }

    // Whether the lead is still all zero bytes. Nothing wrote into the hole below the
    // page that holds its end, and that page's part of the lead is still zeros.
    bool LeadUntouched() const {
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const std::size_t holeEnd = lead_ / page * page;
        const off_t data = lseek(fd_, 0, SEEK_DATA);
        if (data >= 0 && static_cast<std::size_t>(data) < holeEnd) return false;
        std::vector<std::uint8_t> tail(lead_ - holeEnd);
        if (!tail.empty() && pread(fd_, tail.data(), tail.size(), static_cast<off_t>(holeEnd)) != static_cast<ssize_t>(tail.size())) {
            return false;
        }
        for (const std::uint8_t b : tail) {
            if (b != 0) return false;
        }
        return true;
    }

private:
    int fd_;
    std::string path_;
    std::size_t lead_ = 0;
};

// The two rule sets the decoders run under.
enum class Rules { FullEditor, StaticOnly };

// A state per rule set, built once: the blank picture costs more than most decodings.
// Each call clears what an earlier input left in it; the picture box is reset by the
// decoders themselves.
inline ProgramState& StateFor(Rules rules) {
    static SilentMessages messages;
    static ProgramState full(messages, kFullEditorRules);
    static ProgramState staticOnly(messages, kStaticOnlyRules);
    ProgramState& state = rules == Rules::StaticOnly ? staticOnly : full;
    state.Files = DataFileSet();
    state.SelectedTile = 0;
    state.CurrentTile = state.LoadedTile = TileRecord{};
    state.ArtOffset = 0;
    state.ArtOffsetValid = false;
    state.NoPicture = false;
    state.DrawToFrameBitmap = false;
    state.FrameBitmap = Bitmap();
    state.PatchSourcePath.clear();
    state.PatchPending = false;
    return state;
}

// A folder of its own for a target whose code under test works on named files,
// made once per run and removed with its files at the end: on /dev/shm where there
// is one, so nothing goes to a disk.
class ScratchFolder {
public:
    ScratchFolder() {
        std::error_code ec;
        const std::filesystem::path shm("/dev/shm");
        std::string name = (std::filesystem::is_directory(shm, ec) ? shm : std::filesystem::temp_directory_path()) / "tess-fuzz-XXXXXX";
        if (mkdtemp(name.data()) == nullptr) __builtin_trap();
        folder_ = name + "/";
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    std::string operator/(const char* name) const { return folder_ + name; }

private:
    std::string folder_;
};

// The whole file at path (empty when it cannot be read).
inline std::vector<std::uint8_t> ReadAll(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return bytes;
    std::uint8_t buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    return bytes;
}

// Replaces the file at path by the bytes.
inline void WriteAll(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())) __builtin_trap();
    std::fclose(f);
}

}  // namespace tess::fuzz
