#include "programs/tessarol-cli/CliCommands.h"

#include <charconv>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <system_error>

#include "datafiles/DataLoad.h"
#include "datafiles/TileData.h"
#include "datafiles/TileEdit.h"
#include "platform/CodePage1252.h"
#include "platform/FileLock.h"
#include "platform/FileOps.h"
#include "platform/ParseInt.h"
#include "programs/tessarol-cli/CliSession.h"

namespace tess::cli {

namespace {

std::string TileJson(std::int32_t n, const TileRecord& r) {
    return Json()
        .Add("tile", n)
        .Add("name", r.NameText())
        .Add("flags", r.flags)
        .Add("weight", r.weight)
        .Add("layer", r.layer)
        .Add("class", r.tileClass)
        .Add("gump", r.gump)
        .Add("hue", r.hue)
        .Add("height", r.height)
        .Str();
}

// flags come out as the unsigned 32-bit value they are, and that text must read back:
// beside what the edits read, a decimal value up to 4294967295.
std::optional<std::uint32_t> FlagsValue(const std::string& text) {
    if (const auto v = ParseInteger(text)) return static_cast<std::uint32_t>(*v);
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Applies one FIELD=VALUE to the record as Save takes the editor's fields: numbers
// are read as the edits read them and cut to the field's width; a text that the
// editor would set back (not a number, or above the field's limit) is refused.
int ApplyField(TileRecord& r, const std::string& assignment) {
    const auto eq = assignment.find('=');
    if (eq == std::string::npos) return UsageError("--set takes FIELD=VALUE, not '" + assignment + "'");
    const std::string field = assignment.substr(0, eq), value = assignment.substr(eq + 1);
    if (field == "name") {
        // Taken as UTF-8 and stored in the Windows-1252 code page, one byte a character.
        if (!r.SetNameText(value)) {
            const auto bytes = Utf8ToCodePage1252(value);
            Report("name: '" + value + "' " +
                   (bytes && bytes->size() > kTileNameLength ? "is longer than " + std::to_string(kTileNameLength) + " characters"
                    : bytes ? "holds a zero character"
                            : "holds a character that the Windows-1252 code page of the data files cannot hold") +
                   "; nothing was written");
            return kFailed;
        }
        return kOk;
    }
    if (field == "flags") {
        const auto flags = FlagsValue(value);
        if (!flags) {
            Report("flags: '" + value + "' is not a 32-bit value; nothing was written");
            return kFailed;
        }
        r.flags = *flags;
        return kOk;
    }
    static const std::map<std::string, std::int64_t> kLimits{
        {"weight", kMaxByteField}, {"layer", kMaxByteField}, {"gump", kMaxGump}, {"height", kMaxByteField}};
    const auto limit = kLimits.find(field);
    if (limit == kLimits.end()) return UsageError("unknown field '" + field + "' (name, flags, weight, layer, gump, height)");
    const auto v = ParseInteger(value);
    if (!v || *v > limit->second) {
        Report(field + ": '" + value + "' is " + (v ? "above " + std::to_string(limit->second) : std::string("not an integer")) +
               "; nothing was written");
        return kFailed;
    }
    const auto bits = static_cast<std::uint32_t>(*v);  // negative numbers keep their low bits, as Save stores them
    if (field == "weight")
        r.weight = static_cast<std::uint8_t>(bits);
    else if (field == "layer")
        r.layer = static_cast<std::uint8_t>(bits);
    else if (field == "gump")
        r.gump = static_cast<std::uint16_t>(bits);
    else
        r.height = static_cast<std::uint8_t>(bits);
    return kOk;
}

}  // namespace

int RunTile(Args args) {
    if (args.empty()) return UsageError("tile needs a tile number");
    const auto n = ParseInteger(args[0]);
    if (!n) return UsageError("'" + args[0] + "' is not a tile number");
    const bool set = args.size() > 1;
    if (set && (args[1] != "--set" || args.size() < 3)) return UsageError("tile N takes --set FIELD=VALUE ...");

    // A change reads the record and writes it back under one lock, taken before the
    // data set is opened and given up after the session has closed its files.
    WriterLock lock;
    if (set) {
        lock = LockConfiguredDataSet(SystemFileOps());
        if (!lock.MayWrite()) {
            Report(WriterLockBusyMessage("TILEDATA.MUL"));
            return kFailed;
        }
    }
    Session s;
    if (!s.Load()) return kFailed;
    if (*n < 0 || *n >= s.records || !ReadCurrentTile(s.state, *n)) {
        Report("tile " + args[0] + " has no record in TILEDATA.MUL");
        return kFailed;
    }
    if (set) {
        TileRecord record = s.state.CurrentTile;
        for (const std::string& assignment : args.subspan(2)) {
            if (const int code = ApplyField(record, assignment); code != kOk) return code;
        }
        if (WriteTileRecord(s.state, *n, record) != TileWriteResult::Written || !ReadCurrentTile(s.state, *n)) return kFailed;
    }
    std::printf("%s\n", TileJson(*n, s.state.CurrentTile).c_str());
    return kOk;
}

}  // namespace tess::cli
