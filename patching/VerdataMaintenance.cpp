#include "patching/VerdataMaintenance.h"

#include <algorithm>
#include <iterator>
#include <numeric>
#include <unordered_set>
#include <utility>

#include "animation/AnimData.h"
#include "datafiles/StaticTiles.h"
#include "platform/Bitmap.h"
#include "platform/LittleEndian.h"

namespace tess {

namespace {

constexpr std::int64_t kCountSize = 4;
constexpr std::size_t kGatherBlock = 64 * 1024;

std::uint64_t KeyOf(const VerdataEntry& e) { return std::uint64_t{e.fileId} << 32 | e.blockId; }

std::int64_t End(const VerdataEntry& e) { return std::int64_t{e.offset} + ReadLength(e); }

// Why a record read at f's position stopped; empty when it was read whole within `length`.
std::string DecodeFailure(std::FILE* f, const VerdataEntry& e, Bitmap& scratch) {
    const PatchedRecordRead read = DrawPatchedRecord(f, scratch);
    if (!read.size.read) return "the file ends before the record's width and height";
    if (!read.sizeAccepted) {
        return "width " + std::to_string(read.size.width) + " or height " + std::to_string(read.size.height) +
               " above " + std::to_string(kMaxRecordSize);
    }
    switch (read.status) {
        case RunStatus::Done: break;
        case RunStatus::Truncated: return "the file ends inside the record";
        case RunStatus::RunTooLong: return "a skip or count above " + std::to_string(kMaxVerdataRun);
        case RunStatus::LineTooLong: return "a line runs on past " + std::to_string(kMaxLineWords) + " words";
        case RunStatus::RunPastWidth: return "a line runs past the record's width";
    }
    // The last line read is the one furthest on in a record as the encoder writes it.
    const long at = std::ftell(f);
    if (at < 0 || at > End(e)) return "the record runs on past the entry's length";
    return {};
}

VerdataProblem Problem(VerdataProblemKind kind, std::size_t index, const VerdataEntry& e) {
    VerdataProblem p;
    p.kind = kind;
    p.index = index;
    p.entry = e;
    return p;
}

// The new offset of an old one when only `spans` of the data stay, one after another
// from newDataStart: a position inside a span moves with it, one in a gap goes to the
// end of the span before it, one beyond the file keeps its distance from the end.
class OffsetMap {
public:
    OffsetMap(const VerdataLayout& layout, std::int64_t oldDataStart, std::int64_t newDataStart)
        : spans_(layout.spans), oldDataStart_(oldDataStart), newDataStart_(newDataStart), oldSize_(layout.oldSize) {
        std::int64_t at = 0;
        for (const VerdataLayout::Span& s : spans_) {
            newStarts_.push_back(at);
            at += s.length;
        }
        total_ = at;
    }

    std::uint32_t operator()(std::uint32_t offset) const {
        const std::int64_t old = offset;
        if (old < oldDataStart_) return offset;  // points into the index: no data of ours to follow
        const auto after = std::upper_bound(spans_.begin(), spans_.end(), old,
                                            [](std::int64_t o, const VerdataLayout::Span& s) { return o < s.start; });
        std::int64_t moved = 0;
        if (after != spans_.begin()) {
            const auto i = static_cast<std::size_t>(std::distance(spans_.begin(), after) - 1);
            moved = newStarts_[i] + std::min(old - spans_[i].start, spans_[i].length);
        }
        if (old > oldSize_) moved = total_ + (old - oldSize_);
        return static_cast<std::uint32_t>(newDataStart_ + moved);
    }

private:
    const std::vector<VerdataLayout::Span>& spans_;
    std::vector<std::int64_t> newStarts_;
    std::int64_t oldDataStart_, newDataStart_, oldSize_, total_ = 0;
};

// The plan's entries moved to where their data go.
void MoveEntries(VerdataLayout& layout, std::int64_t oldDataStart) {
    const std::int64_t newDataStart = kCountSize + std::int64_t{kVerdataEntrySize} * static_cast<std::int64_t>(layout.entries.size());
    const OffsetMap map(layout, oldDataStart, newDataStart);
    for (VerdataEntry& e : layout.entries) e.offset = map(e.offset);
}

}  // namespace

std::vector<bool> LiveEntries(std::span<const VerdataEntry> entries) {
    std::vector<bool> live(entries.size(), false);
    std::unordered_set<std::uint64_t> seen;
    seen.reserve(entries.size());
    for (std::size_t i = entries.size(); i-- > 0;) live[i] = seen.insert(KeyOf(entries[i])).second;
    return live;
}

std::optional<std::int32_t> RowOfEntry(const VerdataEntry& e) {
    if (e.fileId != kFileIdArt && e.fileId != kFileIdTiles) return std::nullopt;
    const std::int64_t row = std::int64_t{e.blockId} - kStaticBlockBase;
    if (row < 0 || row > kLastTileRow) return std::nullopt;
    return static_cast<std::int32_t>(row);
}

std::int64_t ReadLength(const VerdataEntry& e) {
    return e.fileId == kFileIdAnim ? std::max(std::int64_t{e.length}, static_cast<std::int64_t>(kAnimBlockSize)) : std::int64_t{e.length};
}

std::optional<std::vector<VerdataListRow>> ListVerdata(std::FILE* f) {
    const std::optional<VerdataIndex> index = ReadVerdataEntries(f);
    if (!index) return std::nullopt;
    const std::vector<bool> live = LiveEntries(index->entries);
    std::vector<VerdataListRow> rows;
    rows.reserve(index->entries.size());
    for (std::size_t i = 0; i < index->entries.size(); ++i) {
        const VerdataEntry& e = index->entries[i];
        VerdataListRow row{e, live[i], RowOfEntry(e), std::nullopt};
        if (e.fileId == kFileIdArt && SeekFile(f, std::int64_t{e.offset} + 4)) {
            if (const ArtRecordSize size = ReadArtRecordSize(f); size.read) row.picture = size;
        }
        rows.push_back(row);
    }
    return rows;
}

const char* ProblemName(VerdataProblemKind kind) {
    switch (kind) {
        case VerdataProblemKind::CountBeyondFile: return "countBeyondFile";
        case VerdataProblemKind::DataOutsideFile: return "dataOutsideFile";
        case VerdataProblemKind::DataInIndex: return "dataInIndex";
        case VerdataProblemKind::OverlappingData: return "overlappingData";
        case VerdataProblemKind::ArtDoesNotDecode: return "artDoesNotDecode";
        case VerdataProblemKind::AnimationLength: return "animationLength";
    }
    return "";
}

std::optional<VerdataCheck> CheckVerdata(std::FILE* f, const std::function<void(std::size_t, std::size_t)>& progress) {
    const std::optional<std::int64_t> size = StreamSize(f);
    if (!size) return std::nullopt;
    const std::optional<VerdataIndex> index = ReadVerdataEntries(f);
    if (!index) return std::nullopt;
    const std::vector<VerdataEntry>& entries = index->entries;

    VerdataCheck check;
    check.fileSize = *size;
    check.entries = entries.size();
    check.dataStart = kCountSize + std::int64_t{kVerdataEntrySize} * index->count;
    std::vector<VerdataProblem>& problems = check.problems;
    if (!index->complete) {
        VerdataProblem p = Problem(VerdataProblemKind::CountBeyondFile, entries.size(), {});
        p.count = index->count;
        problems.push_back(p);
    }

    // Entries whose data lie wholly in the data part, by offset, for the overlap sweep.
    std::vector<std::size_t> inFile;
    inFile.reserve(entries.size());
    Bitmap scratch = Bitmap::Blank();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const VerdataEntry& e = entries[i];
        VerdataProblem p = Problem(VerdataProblemKind::DataOutsideFile, i, e);
        if (e.offset < check.dataStart) {
            p.kind = VerdataProblemKind::DataInIndex;
            problems.push_back(p);
        } else if (End(e) > *size) {
            problems.push_back(p);
        } else {
            if (ReadLength(e) > 0) inFile.push_back(i);
            if (e.fileId == kFileIdArt && SeekFile(f, std::int64_t{e.offset} + 4)) {
                p.kind = VerdataProblemKind::ArtDoesNotDecode;
                p.reason = DecodeFailure(f, e, scratch);
                if (!p.reason.empty()) problems.push_back(p);
            }
        }
        if (e.fileId == kFileIdAnim && e.length != kAnimBlockSize) {
            p.kind = VerdataProblemKind::AnimationLength;
            p.reason.clear();
            problems.push_back(p);
        }
        if (progress) progress(i + 1, entries.size());
    }

    // Each entry whose data start before the furthest end of those before it in the file
    // overlaps the entry of that end.
    std::sort(inFile.begin(), inFile.end(), [&](std::size_t a, std::size_t b) {
        return std::pair(entries[a].offset, a) < std::pair(entries[b].offset, b);
    });
    std::optional<std::size_t> reach;
    for (const std::size_t i : inFile) {
        if (reach && entries[i].offset < End(entries[*reach])) {
            VerdataProblem p = Problem(VerdataProblemKind::OverlappingData, i, entries[i]);
            p.other = *reach;
            p.otherEntry = entries[*reach];
            problems.push_back(p);
        }
        if (!reach || End(entries[i]) > End(entries[*reach])) reach = i;
    }
    std::stable_sort(problems.begin(), problems.end(),
                     [](const VerdataProblem& a, const VerdataProblem& b) { return a.index < b.index; });
    return check;
}

std::int64_t VerdataLayout::NewSize() const {
    return std::accumulate(spans.begin(), spans.end(),
                           kCountSize + std::int64_t{kVerdataEntrySize} * static_cast<std::int64_t>(entries.size()),
                           [](std::int64_t sum, const Span& s) { return sum + s.length; });
}

VerdataPlan PlanCompact(const VerdataOnDisk& now) {
    VerdataPlan plan;
    VerdataLayout& layout = plan.layout;
    layout.oldSize = now.size;
    const std::vector<bool> live = LiveEntries(now.entries);
    std::vector<VerdataLayout::Span> ranges;
    for (std::size_t i = 0; i < now.entries.size(); ++i) {
        if (!live[i]) continue;
        const VerdataEntry& e = now.entries[i];
        if (e.offset < now.dataStart || End(e) > now.size) {
            plan.refusal =
                "VERDATA.MUL has an entry whose data lie outside its data (entry " + std::to_string(i) +
                "; verdata check lists every such entry), so it cannot be compacted; VERDATA.MUL is unchanged";
            return plan;
        }
        layout.entries.push_back(e);
        ranges.push_back({e.offset, ReadLength(e)});
    }
    layout.removedEntries = now.entries.size() - layout.entries.size();

    // Ranges that overlap or touch become one span, copied once.
    std::sort(ranges.begin(), ranges.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    for (const VerdataLayout::Span& r : ranges) {
        if (!layout.spans.empty() && r.start <= layout.spans.back().start + layout.spans.back().length) {
            VerdataLayout::Span& last = layout.spans.back();
            last.length = std::max(last.length, r.start + r.length - last.start);
        } else {
            layout.spans.push_back(r);
        }
    }
    plan.unchanged = layout.removedEntries == 0 && layout.NewSize() == now.size;
    MoveEntries(layout, now.dataStart);
    return plan;
}

VerdataPlan PlanRevert(const VerdataOnDisk& now, std::uint32_t fileId, std::uint32_t blockId, const std::string& what) {
    VerdataPlan plan;
    VerdataLayout& layout = plan.layout;
    layout.oldSize = now.size;
    const auto last = std::find_if(now.entries.rbegin(), now.entries.rend(),
                                   [&](const VerdataEntry& e) { return e.fileId == fileId && e.blockId == blockId; });
    if (last == now.entries.rend()) {
        plan.refusal = what + " in VERDATA.MUL: nothing to revert; VERDATA.MUL is unchanged";
        return plan;
    }
    const auto at = static_cast<std::size_t>(std::distance(last, now.entries.rend()) - 1);
    layout.entries = now.entries;
    layout.entries.erase(layout.entries.begin() + static_cast<std::ptrdiff_t>(at));
    layout.removedEntries = 1;

    // Its data, as far as they lie in the data part, go unless another entry reads any
    // of them (an art reader takes at least the record's first byte whatever the length).
    const std::int64_t from = std::clamp<std::int64_t>(last->offset, now.dataStart, now.size);
    const std::int64_t to = std::clamp<std::int64_t>(End(*last), from, now.size);
    const bool shared = std::any_of(layout.entries.begin(), layout.entries.end(), [&](const VerdataEntry& e) {
        return e.offset < to && std::int64_t{e.offset} + std::max<std::int64_t>(ReadLength(e), 1) > from;
    });
    const std::int64_t cut = shared ? to : from;
    if (cut > now.dataStart) layout.spans.push_back({now.dataStart, cut - now.dataStart});
    if (now.size > to) layout.spans.push_back({to, now.size - to});
    MoveEntries(layout, now.dataStart);
    return plan;
}

RearrangedVerdata::RearrangedVerdata(Planner planner, std::string completed,
                                     std::function<void(std::int64_t, std::int64_t)> progress)
    : planner_(std::move(planner)), completed_(std::move(completed)), progress_(std::move(progress)) {}

const char* RearrangedVerdata::Check(const VerdataOnDisk& now, bool& unchanged) {
    plan_ = planner_(now);
    if (!plan_.refusal.empty()) return plan_.refusal.c_str();
    unchanged = plan_.unchanged;
    return nullptr;
}

const char* RearrangedVerdata::Write(const VerdataOnDisk& now, VerdataOutput& out) {
    const VerdataLayout& layout = plan_.layout;
    std::vector<std::uint8_t> index;
    index.reserve(kCountSize + kVerdataEntrySize * layout.entries.size());
    AppendU32LE(index, static_cast<std::uint32_t>(layout.entries.size()));
    for (const VerdataEntry& e : layout.entries) {
        const auto bytes = e.ToBytes();
        index.insert(index.end(), bytes.begin(), bytes.end());
    }
    if (const char* error = out.Write(index)) return error;

    // The spans are gathered from windows of the old file read in order, so spans a
    // short gap apart cost no seek and the new file goes out in whole blocks.
    const std::int64_t total = layout.NewSize() - static_cast<std::int64_t>(index.size());
    std::vector<std::uint8_t> window(kGatherBlock);
    std::vector<std::uint8_t> gathered;
    gathered.reserve(kGatherBlock);
    std::int64_t windowStart = 0, windowEnd = 0, done = 0;
    bool positioned = false;  // the file stands at windowEnd
    for (const VerdataLayout::Span& s : layout.spans) {
        for (std::int64_t at = s.start, end = s.start + s.length; at < end;) {
            if (at < windowStart || at >= windowEnd) {
                if ((!positioned || at != windowEnd) && !SeekFile(now.file, at)) return kCannotReadVerdata;
                const auto n = static_cast<std::size_t>(std::min<std::int64_t>(kGatherBlock, now.size - at));
                if (n == 0 || !ReadExact(now.file, window.data(), n)) return kCannotReadVerdata;
                windowStart = at;
                windowEnd = at + static_cast<std::int64_t>(n);
                positioned = true;
            }
            const std::int64_t upTo = std::min(end, windowEnd);
            const auto from = window.begin() + (at - windowStart);
            gathered.insert(gathered.end(), from, from + (upTo - at));
            done += upTo - at;
            at = upTo;
            if (gathered.size() >= kGatherBlock) {
                if (const char* error = out.Write(gathered)) return error;
                gathered.clear();
                if (progress_) progress_(done, total);
            }
        }
    }
    if (!gathered.empty()) {
        if (const char* error = out.Write(gathered)) return error;
    }
    if (progress_) progress_(done, total);
    return nullptr;
}

}  // namespace tess
