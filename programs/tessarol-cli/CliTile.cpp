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

JsonLine TileJson(std::int32_t n, const TileRecord& r) {
    return {{"tile", n},           {"name", r.NameText()}, {"flags", r.flags}, {"weight", r.weight}, {"layer", r.layer},
            {"class", r.tileClass}, {"gump", r.gump},       {"hue", r.hue},     {"height", r.height}};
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

struct FindOptions {
    std::optional<std::string> name;
    std::vector<std::string> flags;
    bool patched = false;
    bool animated = false;
};

int RunFind(const FindOptions& o) {
    FindCriteria want;
    want.patched = o.patched;
    want.animated = o.animated;
    for (const std::string& flag : o.flags) {
        const std::uint32_t bits = FlagBitsNamed(flag);
        if (bits == 0) return UsageError("unknown flag '" + flag + "'; the flags are: " + FlagNameList());
        want.flags.push_back(bits);
    }
    if (o.name) {
        // A text that the code page cannot hold is in no name.
        const std::optional<std::string> bytes = Utf8ToCodePage1252(*o.name);
        want.name = bytes ? LowerCodePage1252(*bytes) : std::optional<std::string>();
        want.none = !bytes;
    }
    if (!o.name && o.flags.empty() && !o.patched && !o.animated)
        return UsageError("tile find needs --name, --flag, --patched or --animated");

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
        PrintJson({{"tile", n}, {"name", r.NameText()}, {"flags", r.flags}});
    });
    return kOk;
}


int RunTile(const std::string& number, const std::vector<std::string>& assignments) {
    if (number.empty()) return UsageError("tile needs a tile number");
    const auto n = ParseInteger(number);
    if (!n) return UsageError("'" + number + "' is not a tile number");
    const bool set = !assignments.empty();

    // A change reads the record and writes it back under one lock, taken before the
    // data set is opened and given up after the session has closed its files.
    WriterLock lock;
    if (set) {
        if (!LockDataSetForChange("TILEDATA.MUL", lock)) return kFailed;
    }
    Session s;
    if (!s.Load()) return kFailed;
    if (*n < 0 || *n >= s.records || !ReadCurrentTile(s.state, *n)) {
        Report("tile " + number + " has no record in TILEDATA.MUL");
        return kFailed;
    }
    if (set) {
        TileRecord record = s.state.CurrentTile;
        for (const std::string& assignment : assignments) {
            if (const int code = ApplyField(record, assignment); code != kOk) return code;
        }
        if (WriteTileRecord(s.state, *n, record) != TileWriteResult::Written || !ReadCurrentTile(s.state, *n)) return kFailed;
    }
    PrintJson(TileJson(*n, s.state.CurrentTile));
    return kOk;
}

}  // namespace

void AddTile(CommandLine& cli) {
    struct Options {
        std::string number;
        std::vector<std::string> assignments;
        FindOptions find;
    };
    const auto o = std::make_shared<Options>();
    CLI::App* tile = cli.Add(cli.tool, "tile", "show, change or find tile records of TILEDATA.MUL (JSON)",
                             {"tile N", "tile N --set FIELD=VALUE ...", "tile find [--name TEXT] [--flag NAME ...] [--patched] [--animated]"},
                             "Prints record N of TILEDATA.MUL as one JSON line; with --set, changes it in\n"
                             "place first. Numbers are read as the property editor reads them.");
    tile->add_option("N", o->number, "the tile number, 0 to 16383")->type_name("");
    tile->add_option("--set", o->assignments, "name, flags, weight, layer, gump or height")->type_name("FIELD=VALUE ...");
    cli.Runs(tile, [o] { return RunTile(o->number, o->assignments); });

    CLI::App* find = cli.Add(*tile, "find", "the tiles that meet every criterion given (JSON lines)",
                             {"tile find [--name TEXT] [--flag NAME ...] [--patched] [--animated]"},
                             "Prints one JSON line (tile, name, flags) for each tile that meets every\n"
                             "criterion given; at least one is needed.");
    find->add_option("--name", o->find.name, "the name holds TEXT, in any case")->type_name("TEXT");
    find->add_option("--flag", o->find.flags, "the flag NAME is set (a property editor caption)")
        ->type_name("NAME")
        ->allow_extra_args(false);
    find->add_flag("--patched", o->find.patched, "marked as patched in VERDATA.MUL");
    find->add_flag("--animated", o->find.animated, "listed as animated by animdata.mul");
    cli.Runs(find, [o] {
        if (!o->number.empty() || !o->assignments.empty()) return UsageError("tile find takes no tile number and no --set");
        return RunFind(o->find);
    });
}

}  // namespace tess::cli
