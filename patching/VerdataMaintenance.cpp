#include "patching/VerdataMaintenance.h"

#include <algorithm>
#include <iterator>
#include <numeric>
#include <optional>
#include <span>
#include <utility>

#include "datafiles/StaticTiles.h"
#include "datafiles/Verdata.h"
#include "platform/Bitmap.h"
#include "platform/FileHandle.h"
#include "platform/FileOps.h"
#include "platform/FileView.h"
#include "platform/LittleEndian.h"

namespace tess {

namespace {

constexpr std::int64_t kCountSize = kVerdataCountSize;
constexpr std::size_t kGatherBlock = 64 * 1024;

std::int64_t End(const VerdataEntry& e) { return std::int64_t{e.offset} + ReadLength(e); }

// The old file's bytes for the gathering, a stretch at a time: mapped views of it
// where the system maps files (the spans are copied once, straight from the file
// cache, and the hidden bytes between them are never copied at all), else stretches
// read into a buffer. A view covers kViewSize bytes, so memory stays bounded
// whatever the file's size. Every map, seek and read goes through `ops`.
class OldBytes {
public:
    OldBytes(std::FILE* f, std::int64_t size, FileOps& ops) : f_(f), size_(size), ops_(ops) {}

    // The bytes from `at` on that the current stretch holds (at least one); empty when
    // they cannot be read.
    std::span<const std::uint8_t> From(std::int64_t at) {
        if ((at < start_ || at >= end_) && !Load(at)) return {};
        return {base_ + (at - start_), static_cast<std::size_t>(end_ - at)};
    }

private:
    static constexpr std::int64_t kViewSize = 4 * 1024 * 1024;

    bool Load(std::int64_t at) {
        if (at < 0 || at >= size_) return false;
        const std::int64_t viewStart = at - at % kFileViewAlignment;
        const std::int64_t viewLength = std::min(kViewSize, size_ - viewStart);
        if (mapping_ && ops_.Map(view_, f_, viewStart, static_cast<std::size_t>(viewLength))) {
            base_ = view_.Data();
            start_ = viewStart;
            end_ = viewStart + viewLength;
            return true;
        }
        mapping_ = false;
        view_.Unmap();
        const std::int64_t length = std::min<std::int64_t>(kGatherBlock, size_ - at);
        buffer_.resize(kGatherBlock);
        if ((!positioned_ || at != end_) && !ops_.Seek(f_, at, SEEK_SET)) return false;
        positioned_ = false;
        if (!ops_.Read(f_, buffer_.data(), static_cast<std::size_t>(length))) return false;
        positioned_ = true;  // the file stands at the stretch's end
        base_ = buffer_.data();
        start_ = at;
        end_ = at + length;
        return true;
    }

    std::FILE* f_;
    std::int64_t size_;
    FileOps& ops_;
    bool mapping_ = true;
    bool positioned_ = false;
    FileView view_;
    std::vector<std::uint8_t> buffer_;
    const std::uint8_t* base_ = nullptr;
    std::int64_t start_ = 0, end_ = 0;  // the stretch held
};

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

    std::uint32_t operator()(std::uint32_t offset) {
        const std::int64_t old = offset;
        if (old < oldDataStart_) return offset;  // points into the index: no data of ours to follow
        std::int64_t moved = 0;
        if (const std::optional<std::size_t> i = SpanAtOrBefore(old)) {
            moved = newStarts_[*i] + std::min(old - spans_[*i].start, spans_[*i].length);
        }
        if (old > oldSize_) moved = total_ + (old - oldSize_);
        return static_cast<std::uint32_t>(newDataStart_ + moved);
    }

private:
    // The last span that starts at or before `old`. Entries mostly come in the order of
    // their data, so the span of the entry before, or the next one, is tried first.
    std::optional<std::size_t> SpanAtOrBefore(std::int64_t old) {
        const auto holds = [this, old](std::size_t i) {
            return spans_[i].start <= old && (i + 1 == spans_.size() || old < spans_[i + 1].start);
        };
        if (hint_ < spans_.size() && holds(hint_)) return hint_;
        if (hint_ + 1 < spans_.size() && holds(hint_ + 1)) return ++hint_;
        const auto after = std::upper_bound(spans_.begin(), spans_.end(), old,
                                            [](std::int64_t o, const VerdataLayout::Span& s) { return o < s.start; });
        if (after == spans_.begin()) return std::nullopt;
        hint_ = static_cast<std::size_t>(std::distance(spans_.begin(), after) - 1);
        return hint_;
    }

    const std::vector<VerdataLayout::Span>& spans_;
    std::size_t hint_ = 0;
    std::vector<std::int64_t> newStarts_;
    std::int64_t oldDataStart_, newDataStart_, oldSize_, total_ = 0;
};

// The plan's entries moved to where their data go.
void MoveEntries(VerdataLayout& layout, std::int64_t oldDataStart) {
    const std::int64_t newDataStart = kCountSize + std::int64_t{kVerdataEntrySize} * static_cast<std::int64_t>(layout.entries.size());
    OffsetMap map(layout, oldDataStart, newDataStart);
    for (VerdataEntry& e : layout.entries) e.offset = map(e.offset);
}

}  // namespace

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
    ranges.reserve(now.entries.size());
    layout.entries.reserve(now.entries.size());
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
    // Patches append, so the ranges usually come in order already.
    const auto byStart = [](const auto& a, const auto& b) { return a.start < b.start; };
    if (!std::is_sorted(ranges.begin(), ranges.end(), byStart)) std::sort(ranges.begin(), ranges.end(), byStart);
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
    const std::optional<std::size_t> found = LastEntryOf(now.entries, fileId, blockId);
    if (!found) {
        plan.refusal = what + " in VERDATA.MUL: nothing to revert; VERDATA.MUL is unchanged";
        return plan;
    }
    const std::size_t at = *found;
    const VerdataEntry* last = &now.entries[at];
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

std::string RearrangedVerdata::Check(const VerdataOnDisk& now, bool& unchanged) {
    plan_ = planner_(now);
    unchanged = plan_.refusal.empty() && plan_.unchanged;
    return plan_.refusal;
}

bool RearrangedVerdata::Write(const VerdataOnDisk& now, VerdataOutput& out) {
    const VerdataLayout& layout = plan_.layout;
    std::vector<std::uint8_t> index;
    index.reserve(kCountSize + kVerdataEntrySize * layout.entries.size());
    AppendU32LE(index, static_cast<std::uint32_t>(layout.entries.size()));
    for (const VerdataEntry& e : layout.entries) {
        const auto bytes = e.ToBytes();
        index.insert(index.end(), bytes.begin(), bytes.end());
    }
    if (!out.Write(index)) return false;

    // The spans are gathered in order into whole blocks, so the new file goes out in
    // large writes whatever the spans' sizes.
    const std::int64_t total = layout.NewSize() - static_cast<std::int64_t>(index.size());
    OldBytes old(now.file, now.size, out.Ops());
    std::vector<std::uint8_t> gathered;
    gathered.reserve(kGatherBlock);
    std::int64_t done = 0;
    for (const VerdataLayout::Span& s : layout.spans) {
        for (std::int64_t at = s.start, end = s.start + s.length; at < end;) {
            const std::span<const std::uint8_t> bytes = old.From(at);
            if (bytes.empty()) return out.ReadFailed();
            const auto n = static_cast<std::size_t>(std::min<std::int64_t>(end - at, static_cast<std::int64_t>(bytes.size())));
            gathered.insert(gathered.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
            done += static_cast<std::int64_t>(n);
            at += static_cast<std::int64_t>(n);
            if (gathered.size() >= kGatherBlock) {
                if (!out.Write(gathered)) return false;
                gathered.clear();
                if (progress_) progress_(done, total);
            }
        }
    }
    if (!gathered.empty() && !out.Write(gathered)) return false;
    if (progress_) progress_(done, total);
    return true;
}

}  // namespace tess
