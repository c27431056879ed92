#include "programs/tessarol-cli/CliCommands.h"

#include <charconv>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "animation/AnimSection.h"
#include "datafiles/DataLoad.h"
#include "datafiles/TileData.h"
#include "datafiles/TileEdit.h"
#include "datafiles/TileFlags.h"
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


// Lower case in the code page: ASCII letters, the accented capitals 0xC0 to 0xDE
// (0xD7 is the multiplication sign) and the four capitals among 0x8A to 0x9F.
std::string LowerCodePage1252(std::string bytes) {
    for (char& c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        std::uint8_t lower = b;
        if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7)) lower = static_cast<std::uint8_t>(b + 0x20);
        else if (b == 0x8A || b == 0x8C || b == 0x8E) lower = static_cast<std::uint8_t>(b + 0x10);
        else if (b == 0x9F) lower = 0xFF;
        c = static_cast<char>(lower);
    }
    return bytes;
}

// The flag bits a name stands for: one, or both "Stairs" bits. Names are matched
// without regard to case.
std::uint32_t FlagBitsNamed(const std::string& name) {
    std::uint32_t bits = 0;
    const std::string wanted = LowerCodePage1252(name);
    for (std::size_t bit = 0; bit < kTileFlagNames.size(); ++bit)
        if (LowerCodePage1252(kTileFlagNames[bit]) == wanted) bits |= std::uint32_t{1} << bit;
    return bits;
}

std::string FlagNameList() {
    std::string list;
    for (std::size_t bit = 0; bit < kTileFlagNames.size(); ++bit) {
        if (bit > 0 && std::string_view(kTileFlagNames[bit]) == kTileFlagNames[bit - 1]) continue;
        list += (list.empty() ? "" : ", ") + std::string(kTileFlagNames[bit]);
    }
    return list;
}

// What a tile must be to be listed; every criterion given must hold.
struct FindCriteria {
    std::optional<std::string> name;     // in the code page, lower case
    std::vector<std::uint32_t> flags;    // each: at least one of its bits set
    bool patched = false;
    bool animated = false;
    bool none = false;  // a name that no record can hold was asked for
};

int RunFind(Args args) {
    FindCriteria want;
    bool any = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--patched" || a == "--animated") {
            (a == "--patched" ? want.patched : want.animated) = true;
        } else if (a == "--name" || a == "--flag") {
            if (i + 1 == args.size()) return UsageError(a + " needs a value");
            const std::string& value = args[++i];
            if (a == "--flag") {
                const std::uint32_t bits = FlagBitsNamed(value);
                if (bits == 0) return UsageError("unknown flag '" + value + "'; the flags are: " + FlagNameList());
                want.flags.push_back(bits);
            } else {
                // A text that the code page cannot hold is in no name.
                const std::optional<std::string> bytes = Utf8ToCodePage1252(value);
                want.name = bytes ? LowerCodePage1252(*bytes) : std::optional<std::string>();
                want.none = !bytes;
            }
        } else {
            return UsageError("tile find takes --name TEXT, --flag NAME, --patched and --animated, not '" + a + "'");
        }
        any = true;
    }
    if (!any) return UsageError("tile find needs --name, --flag, --patched or --animated");

    Session s;
    if (!s.Load()) return kFailed;
    AnimationState anim;
    if (want.animated && !LoadAnimationSection(s.state, anim)) return kFailed;
    ScanTileRecords(s.state.Files.TileData.get(), [&](std::int32_t n, const TileRecord& r) {
        if (want.none) return;
        if (want.patched && !s.Marked(n)) return;
        if (want.animated && !anim.animatedTiles.Contains(static_cast<std::int64_t>(n))) return;
        for (const std::uint32_t bits : want.flags)
            if ((r.flags & bits) == 0) return;
        if (want.name && LowerCodePage1252(r.Name()).find(*want.name) == std::string::npos) return;
        std::printf("%s\n", Json().Add("tile", n).Add("name", r.NameText()).Add("flags", r.flags).Str().c_str());
    });
    return kOk;
}

}  // namespace

int RunTile(Args args) {
    if (args.empty()) return UsageError("tile needs a tile number");
    if (args[0] == "find") return RunFind(args.subspan(1));
    const auto n = ParseInteger(args[0]);
    if (!n) return UsageError("'" + args[0] + "' is not a tile number");
    const bool set = args.size() > 1;
    if (set && (args[1] != "--set" || args.size() < 3)) return UsageError("tile N takes --set FIELD=VALUE ...");

    // A change reads the record and writes it back under one lock, taken before the
    // data set is opened and given up after the session has closed its files.
    WriterLock lock;
    if (set) {
        if (!LockDataSetForChange("TILEDATA.MUL", lock)) return kFailed;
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
