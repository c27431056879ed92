#pragma once
// Looking after VERDATA.MUL: which entries later ones hide, what is wrong with a file,
// and the new versions that compact it or take a patch out of it again. The new
// versions go in place through the writer, as a patch does.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "datafiles/ArtRuns.h"
#include "datafiles/VerdataFile.h"
#include "datafiles/VerdataWriter.h"

namespace tess {

struct ProgramState;
class FileOps;

// One line of `verdata list`.
struct VerdataListRow {
    VerdataEntry entry;
    bool live = true;
    std::optional<std::int32_t> row;       // RowOfEntry
    std::optional<ArtRecordSize> picture;  // art entries: the record's width and height as read
};
// The index of f read once, with each art entry's width and height read at its
// offset + 4. Nothing when f has not even a count.
std::optional<std::vector<VerdataListRow>> ListVerdata(std::FILE* f);

// A new version of VERDATA.MUL made of the old one's pieces: the entries with their
// new offsets, then the listed ranges of the old file in order.
struct VerdataLayout {
    struct Span {
        std::int64_t start = 0;
        std::int64_t length = 0;
    };
    std::vector<VerdataEntry> entries;
    std::vector<Span> spans;  // ascending, apart
    std::size_t removedEntries = 0;
    std::int64_t oldSize = 0;
    std::int64_t NewSize() const;
};

// What a planner makes of VERDATA.MUL as it is now.
struct VerdataPlan {
    VerdataLayout layout;
    std::string refusal;     // not empty: nothing is written, and this is said
    bool unchanged = false;  // nothing to take out: nothing is written
};

// Every live entry in index order, with the data that live entries read; hidden
// entries and bytes that no live entry reads go. Data that entries share stay
// shared. Refused when a live entry's data lie outside the file's data.
VerdataPlan PlanCompact(const VerdataOnDisk& now);

// Without the last entry with this fileId and blockId, and without its data unless
// another entry reads any of them; everything else as it was. `what` names the patch
// in the refusal when there is none ("tile 5 has no art patch").
VerdataPlan PlanRevert(const VerdataOnDisk& now, std::uint32_t fileId, std::uint32_t blockId, const std::string& what);

// A planner's new version written through a replace.
class RearrangedVerdata final : public VerdataContent {
public:
    using Planner = std::function<VerdataPlan(const VerdataOnDisk&)>;
    // `progress(bytesDone, bytesTotal)` hears of the data copied.
    RearrangedVerdata(Planner planner, std::string completed,
                      std::function<void(std::int64_t, std::int64_t)> progress = {});

    std::string Check(const VerdataOnDisk& now, bool& unchanged) override;
    // The old file is read through the output's file operations.
    bool Write(const VerdataOnDisk& now, VerdataOutput& out) override;
    std::string Completed() const override { return completed_; }

    // The plan the replace wrote (or would have written).
    const VerdataLayout& Layout() const { return plan_.layout; }

private:
    Planner planner_;
    std::string completed_;
    std::function<void(std::int64_t, std::int64_t)> progress_;
    VerdataPlan plan_;
};

}  // namespace tess
