// Real tessarol-cli processes racing on one data set, and writers killed part way:
// writers take turns, every exit code and message tells the truth, nothing is lost.
//
// The repetitions are modest here; for a measurement run the binary with more, e.g.
// TESSAROL_ART_RACES=1000 TESSAROL_ANIM_RACES=1000 TESSAROL_TILE_RACES=300 TESSAROL_KILLS=100 TESSAROL_KILL_MB=100.
// Each test prints its tally.

#include <gtest/gtest.h>

#ifndef _WIN32

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "datafiles/TileData.h"
#include "datafiles/Verdata.h"
#include "platform/FileLock.h"
#include "tests/support/TempFiles.h"
#include "tests/support/VerdataImage.h"

namespace tess {
namespace {

namespace fs = std::filesystem;
using image::Bytes;
using image::Grown;

const char* const kCompleted = "SUCCES: patch completed succesfully\n";
constexpr unsigned kNobody = 65534;

int Runs(const char* variable, int fallback) {
    const char* text = std::getenv(variable);
    return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : fallback;
}

std::string ReadText(const std::string& path) {
    const Bytes b = ReadFileBytes(path);
    return {b.begin(), b.end()};
}

// One tessarol-cli process working in `dir`, its output streams kept in files beside
// `logs` + ".out" / ".err".
class Cli {
public:
    // `asNobody`: run as the unprivileged user nobody where the test runs as root.
    Cli(const std::string& dir, const std::vector<std::string>& args, std::string logs, bool asNobody = false)
        : logs_(std::move(logs)) {
        pid_ = fork();
        if (pid_ == 0) {
            const int out = open((logs_ + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open((logs_ + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
            if (asNobody && geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
                _exit(125);
            std::vector<std::string> all{TESSAROL_CLI, "-C", dir};
            all.insert(all.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (std::string& a : all) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(TESSAROL_CLI, argv.data());
            _exit(127);
        }
    }
    Cli(const Cli&) = delete;
    Cli& operator=(const Cli&) = delete;
    ~Cli() { Wait(); }

    // The exit code, or minus the signal that ended the process.
    int Wait() {
        if (pid_ > 0) {
            int status = 0;
            waitpid(pid_, &status, 0);
            code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
            pid_ = -1;
        }
        return code_;
    }
    void Kill() {
        if (pid_ > 0) kill(pid_, SIGKILL);
    }
    std::string Out() const { return ReadText(logs_ + ".out"); }
    std::string Err() const { return ReadText(logs_ + ".err"); }

private:
    std::string logs_;
    pid_t pid_ = -1;
    int code_ = -1;
};

constexpr const char* kSetFiles[] = {"fileloc.cfg", "ART.MUL", "ARTIDX.MUL", "TILEDATA.MUL", "VERDATA.MUL", "animdata.mul"};

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// `before` with the art patches of tileA (picture a) and tileB (picture b) both added,
// in the order that `after` shows the racers took their turns.
Bytes BothPatched(const Bytes& before, const Bytes& after, std::uint32_t tileA, const Bytes& a, std::uint32_t tileB,
                  const Bytes& b) {
    const auto entries = image::EntriesOf(after);
    const bool aFirst = entries && entries->size() >= 2 && (*entries)[entries->size() - 2].blockId == kStaticBlockBase + tileA;
    return aFirst ? Grown(Grown(before, kFileIdArt, kStaticBlockBase + tileA, a), kFileIdArt, kStaticBlockBase + tileB, b)
                  : Grown(Grown(before, kFileIdArt, kStaticBlockBase + tileB, b), kFileIdArt, kStaticBlockBase + tileA, a);
}

class RaceTest : public ::testing::Test {
protected:
    // The demo set, two pictures to patch and their encodings, made once.
    static void SetUpTestSuite() {
        demo_ = new TempDir;
        Cli sample(".", {"sample", demo_->Folder()}, *demo_ / "sample");
        ASSERT_EQ(sample.Wait(), 0) << sample.Err();
        const std::pair<const char*, const char*> pictures[] = {{"10753", "a"}, {"3", "b"}};
        for (const auto& [tile, name] : pictures) {
            const std::string bmp = *demo_ / (std::string(name) + ".bmp"), dat = *demo_ / (std::string(name) + ".dat");
            Cli exported(demo_->Folder(), {"art", "export", tile, bmp, "--from", "art"}, *demo_ / "export");
            ASSERT_EQ(exported.Wait(), 0) << exported.Err();
            Cli encoded(demo_->Folder(), {"art", "encode", bmp, dat}, *demo_ / "encode");
            ASSERT_EQ(encoded.Wait(), 0) << encoded.Err();
        }
    }
    static void TearDownTestSuite() {
        delete demo_;
        demo_ = nullptr;
    }

    void SetUp() override {
        set_ = scratch_ / "set";
        fs::create_directory(set_);
        for (const char* name : kSetFiles) fs::copy_file(demo_->Folder() + name, set_ + "/" + name);
        baseNames_ = Names(set_);
    }

    static std::string Picture(const char* name) { return *demo_ / name; }
    static Bytes Encoded(const char* name) { return ReadFileBytes(*demo_ / name); }
    std::string InSet(const char* name) const { return set_ + "/" + name; }
    std::string Log(const std::string& name) const { return scratch_ / name; }

    Bytes KillAgainAndAgain(const char* what, const Bytes& big, const std::vector<std::string>& victimArgs);

    static TempDir* demo_;
    TempDir scratch_;
    std::string set_;
    std::vector<std::string> baseNames_;
};

TempDir* RaceTest::demo_ = nullptr;

// Two art patches of different tiles at once, again and again: both say they patched,
// and VERDATA.MUL is the old file grown by exactly both entries, in the order they
// took their turns, each with its own picture's bytes.
TEST_F(RaceTest, RacingArtPatchesBothLand) {
    const int runs = Runs("TESSAROL_ART_RACES", 25);
    const Bytes a = Encoded("a.dat"), b = Encoded("b.dat");
    int done = 0, lost = 0, untrue = 0, leftovers = 0;
    for (int i = 0; i < runs; ++i) {
        ++done;
        SCOPED_TRACE("run " + std::to_string(i));
        const Bytes before = ReadFileBytes(InSet("VERDATA.MUL"));
        const std::uint32_t tileA = 100 + static_cast<std::uint32_t>(i % 5000), tileB = 9000 + static_cast<std::uint32_t>(i % 5000);
        Cli first(set_, {"art", "patch", std::to_string(tileA), Picture("a.bmp")}, Log("a"));
        Cli second(set_, {"art", "patch", std::to_string(tileB), Picture("b.bmp")}, Log("b"));
        bool told = true;
        for (Cli* p : {&first, &second}) {
            told = p->Wait() == 0 && p->Err() == kCompleted && p->Out().find("\"verdata\":\"replaced\"") != std::string::npos && told;
        }
        const Bytes after = ReadFileBytes(InSet("VERDATA.MUL"));
        const Bytes expected = BothPatched(before, after, tileA, a, tileB, b);
        lost += after != expected;
        untrue += !told;
        leftovers += Names(set_) != baseNames_;
        EXPECT_TRUE(after == expected);
        EXPECT_TRUE(told) << first.Err() << second.Err();
        EXPECT_EQ(Names(set_), baseNames_);
        if (after != expected) WriteFileBytes(InSet("VERDATA.MUL"), before);
        if (HasFailure() && runs <= 100) break;
    }
    std::printf("art patch races: %d runs, %d lost or damaged, %d untrue exit codes or messages, %d with files left over\n",
                done, lost, untrue, leftovers);
}

// The folder's own lock cannot be had by writers that may not read the folder (it
// cannot be opened to lock it): they take the lock that works there, so racing
// patches, one of them by a writer that can lock the folder and one that cannot, or
// both that cannot, still take turns and both land.
TEST_F(RaceTest, RacingWritersThatCannotLockTheFolderLoseNothing) {
    const int runs = Runs("TESSAROL_FALLBACK_RACES", 10);
    const bool root = geteuid() == 0;
    Cli probe(set_, {"tile", "5"}, Log("probe"), true);
    if (probe.Wait() != 0) GTEST_SKIP() << "the user nobody cannot run the tool from this build folder: " << probe.Wait() << probe.Err();
    if (root) {
        for (const auto& e : fs::directory_iterator(set_)) ASSERT_EQ(chown(e.path().c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(chown(set_.c_str(), kNobody, kNobody), 0);
    }
    ASSERT_EQ(chmod(set_.c_str(), 0333), 0);  // writable and searchable, not readable: no one can open it to lock it
    const Bytes a = Encoded("a.dat"), b = Encoded("b.dat");
    int lost = 0, untrue = 0;
    for (int i = 0; i < runs; ++i) {
        SCOPED_TRACE("run " + std::to_string(i));
        const Bytes before = ReadFileBytes(InSet("VERDATA.MUL"));
        const std::uint32_t tileA = 300 + static_cast<std::uint32_t>(i), tileB = 9300 + static_cast<std::uint32_t>(i);
        Cli first(set_, {"art", "patch", std::to_string(tileA), Picture("a.bmp")}, Log("a"), true);
        Cli second(set_, {"art", "patch", std::to_string(tileB), Picture("b.bmp")}, Log("b"), i % 2 == 0);
        bool told = true;
        for (Cli* p : {&first, &second}) told = p->Wait() == 0 && p->Err() == kCompleted && told;
        const Bytes after = ReadFileBytes(InSet("VERDATA.MUL"));
        const Bytes expected = BothPatched(before, after, tileA, a, tileB, b);
        lost += after != expected;
        untrue += !told;
        EXPECT_TRUE(after == expected);
        EXPECT_TRUE(told) << first.Err() << second.Err();
        if (HasFailure()) break;
    }
    ASSERT_EQ(chmod(set_.c_str(), 0755), 0);
    EXPECT_EQ(Names(set_), baseNames_);
    std::printf("patch races in a folder that cannot be locked: %d runs, %d lost or damaged, %d untrue exit codes or "
                "messages\n", runs, lost, untrue);
}

// An export killed part way leaves the temporary files of the batch it was writing; the
// next export into the folder removes them and writes every picture whole.
TEST_F(RaceTest, TemporariesOfAKilledExportAreRemovedByTheNext) {
    const std::string out = Log("all");
    const auto temporaries = [&] {
        int n = 0;
        for (const auto& e : fs::directory_iterator(out)) n += e.path().extension() == ".tmp";
        return n;
    };
    int kills = 0, leftBehind = 0;
    for (int k = 0; k < Runs("TESSAROL_EXPORT_KILLS", 2); ++k) {
        Cli exporting(set_, {"art", "export", "all", out, "--jobs", "2"}, Log("export"));
        for (int wait = 0; wait < 2000 && (!fs::exists(out) || temporaries() == 0); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        exporting.Kill();
        kills += exporting.Wait() == -SIGKILL;
        leftBehind += temporaries();
    }
    Cli again(set_, {"art", "export", "all", out, "--jobs", "2"}, Log("again"));
    ASSERT_EQ(again.Wait(), 0) << again.Err();
    EXPECT_EQ(temporaries(), 0);
    std::printf("killed exports: %d kills, %d temporaries left behind, none after the next export\n", kills, leftBehind);
}

// Two changes of one tile record at once, one field each: both fields land.
TEST_F(RaceTest, RacingTileSetsOnOneRecordBothLand) {
    const int runs = Runs("TESSAROL_TILE_RACES", 25);
    constexpr std::int32_t kTile = 5;
    int done = 0, lost = 0, untrue = 0;
    for (int i = 0; i < runs; ++i) {
        ++done;
        SCOPED_TRACE("run " + std::to_string(i));
        // Values differ from the run before, so a lost change shows.
        const int weight = 1 + i % 250, height = 250 - i % 250;
        const Bytes before = ReadFileBytes(InSet("TILEDATA.MUL"));
        Cli first(set_, {"tile", std::to_string(kTile), "--set", "weight=" + std::to_string(weight)}, Log("w"));
        Cli second(set_, {"tile", std::to_string(kTile), "--set", "height=" + std::to_string(height)}, Log("h"));
        const bool told = first.Wait() == 0 && second.Wait() == 0 && first.Err().empty() && second.Err().empty();
        const Bytes after = ReadFileBytes(InSet("TILEDATA.MUL"));
        ASSERT_EQ(after.size(), before.size());
        const auto at = static_cast<std::size_t>(TileRecordOffset(kTile));
        std::array<std::uint8_t, kTileRecordSize> bytes{};
        std::copy_n(after.begin() + static_cast<std::ptrdiff_t>(at), bytes.size(), bytes.begin());
        const TileRecord record = TileRecord::FromBytes(bytes);
        Bytes rest = after;
        std::copy_n(before.begin() + static_cast<std::ptrdiff_t>(at), kTileRecordSize, rest.begin() + static_cast<std::ptrdiff_t>(at));
        const bool landed = record.weight == weight && record.height == height && rest == before;
        lost += !landed;
        untrue += !told;
        EXPECT_TRUE(landed) << "weight " << int{record.weight} << ", height " << int{record.height};
        EXPECT_TRUE(told) << first.Err() << second.Err();
        if (HasFailure() && runs <= 100) break;
    }
    std::printf("tile set races: %d runs, %d lost a field, %d untrue exit codes or messages\n", done, lost, untrue);
}

// The data of one entry of a VERDATA.MUL image.
Bytes DataOf(const Bytes& file, const VerdataEntry& e) {
    if (std::size_t{e.offset} + e.length > file.size()) return {};
    return Bytes(file.begin() + e.offset, file.begin() + e.offset + e.length);
}

// The index of the copy of `block` that the file names last; -1 when there is none.
int LastCopy(const std::vector<VerdataEntry>& entries, std::uint32_t block) {
    int last = -1;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].fileId == kFileIdAnim && entries[i].blockId == block) last = static_cast<int>(i);
    return last;
}

// What `anim TILE --new --set count=2 delay=D offset.0=K` writes, and its arguments.
struct AnimChange {
    std::int32_t tile;
    int delay, offset;
    std::vector<std::string> Args() const {
        return {"anim", std::to_string(tile), "--new", "--set", "count=2", "delay=" + std::to_string(delay),
                "offset.0=" + std::to_string(offset)};
    }
    Bytes Record() const {
        Bytes r(68, 0);
        r[0] = static_cast<std::uint8_t>(offset);
        r[65] = 2;
        r[66] = static_cast<std::uint8_t>(delay);
        return r;
    }
};

// The record of `tile` in the copy of its block in force; empty when the block has none.
Bytes RecordIn(const Bytes& file, std::int32_t tile) {
    const auto entries = image::EntriesOf(file).value_or(std::vector<VerdataEntry>{});
    const int copy = LastCopy(entries, static_cast<std::uint32_t>(tile / 8));
    if (copy < 0) return {};
    const Bytes block = DataOf(file, entries[static_cast<std::size_t>(copy)]);
    if (block.size() != 548) return {};
    const auto at = block.begin() + 4 + 68 * (tile % 8);
    return Bytes(at, at + 68);
}

// Every entry of `before` is in `after` at the same place in the index, its data the
// same, but for the slots of `changedBlock`'s copy in force.
bool OldEntriesKept(const Bytes& before, const Bytes& after, std::uint32_t changedBlock) {
    const auto old = image::EntriesOf(before), now = image::EntriesOf(after);
    if (!old || !now || now->size() < old->size()) return false;
    const int changed = LastCopy(*old, changedBlock);
    for (std::size_t i = 0; i < old->size(); ++i) {
        const VerdataEntry& o = (*old)[i];
        const VerdataEntry& n = (*now)[i];
        if (n.fileId != o.fileId || n.blockId != o.blockId || n.length != o.length) return false;
        Bytes a = DataOf(before, o), b = DataOf(after, n);
        if (static_cast<int>(i) == changed && a.size() == 548 && b.size() == 548) {
            std::copy_n(a.begin(), 4, b.begin());  // only the records may differ
            for (std::size_t at = 4; at < 548; ++at) a[at] = b[at] = 0;
        }
        if (a != b) return false;
    }
    return true;
}

// An animation patch and an art patch at once, again and again, with a reader of
// VERDATA.MUL (verdata check) running beside them: both land, in some order, and the
// reader holds neither off. Every other run the animation's block is new (a rebuild);
// in between its neighbour tile goes into that copy in place, keeping the record before it.
TEST_F(RaceTest, RacingAnimAndArtPatchesBothLand) {
    const int runs = Runs("TESSAROL_ANIM_RACES", 10);
    const Bytes a = Encoded("a.dat");
    int done = 0, lost = 0, untrue = 0, leftovers = 0;
    std::optional<AnimChange> previous;
    for (int i = 0; i < runs; ++i) {
        ++done;
        SCOPED_TRACE("run " + std::to_string(i));
        const AnimChange anim{8 * (100 + i / 2 % 1900) + i % 2, 1 + i % 20, 1 + i % 100};
        const std::int32_t artTile = 200 + i % 10000;
        const Bytes before = ReadFileBytes(InSet("VERDATA.MUL"));
        Cli reading(set_, {"verdata", "check"}, Log("check"));
        Cli animating(set_, anim.Args(), Log("anim"));
        Cli art(set_, {"art", "patch", std::to_string(artTile), Picture("a.bmp")}, Log("art"));
        reading.Wait();
        const bool animTold = animating.Wait() == 0 && animating.Err() == kCompleted;
        const bool artTold = art.Wait() == 0 && art.Err() == kCompleted;
        const Bytes after = ReadFileBytes(InSet("VERDATA.MUL"));
        const auto entries = image::EntriesOf(after).value_or(std::vector<VerdataEntry>{});
        const std::size_t added = entries.size() - image::EntriesOf(before)->size();
        const bool sameBlock = previous && previous->tile / 8 == anim.tile / 8;
        const auto artAt = LastEntryOf(entries, kFileIdArt, kStaticBlockBase + static_cast<std::uint32_t>(artTile));
        const VerdataEntry* artEntry = artAt ? &entries[*artAt] : nullptr;
        const bool landed = added == (sameBlock ? 1u : 2u) && artEntry != nullptr && DataOf(after, *artEntry) == a &&
                            RecordIn(after, anim.tile) == anim.Record() &&
                            (!sameBlock || RecordIn(after, previous->tile) == previous->Record()) &&
                            OldEntriesKept(before, after, static_cast<std::uint32_t>(anim.tile / 8));
        lost += !landed;
        untrue += !(animTold && artTold);
        leftovers += Names(set_) != baseNames_;
        EXPECT_TRUE(landed);
        EXPECT_TRUE(animTold && artTold) << animating.Err() << art.Err();
        EXPECT_NE(animating.Out().find(sameBlock ? "\"way\":\"in place\"" : "\"way\":\"rebuild\""), std::string::npos)
            << animating.Out();
        EXPECT_EQ(Names(set_), baseNames_);
        previous = anim;
        if (HasFailure() && runs <= 100) break;
    }
    std::printf("anim and art patch races: %d runs, %d lost or damaged, %d untrue exit codes or messages, %d with files "
                "left over\n",
                done, lost, untrue, leftovers);
}

// Two animation patches of one block at once, the block new each time: one rebuilds,
// the other goes into the new copy in place. Neither hides the other.
TEST_F(RaceTest, RacingAnimPatchesOfOneBlockBothLand) {
    const int runs = Runs("TESSAROL_ANIM_RACES", 10);
    int done = 0, lost = 0, untrue = 0;
    for (int i = 0; i < runs; ++i) {
        ++done;
        SCOPED_TRACE("run " + std::to_string(i));
        const std::int32_t block = 300 + i % 1700;
        const AnimChange first{8 * block + 1, 3, 5}, second{8 * block + 2, 4, -6};
        const Bytes before = ReadFileBytes(InSet("VERDATA.MUL"));
        Cli one(set_, first.Args(), Log("one"));
        Cli two(set_, second.Args(), Log("two"));
        const bool told = one.Wait() == 0 && two.Wait() == 0 && one.Err() == kCompleted && two.Err() == kCompleted;
        const std::string ways = one.Out() + two.Out();
        const Bytes after = ReadFileBytes(InSet("VERDATA.MUL"));
        const bool landed = image::EntriesOf(after)->size() == image::EntriesOf(before)->size() + 1 &&
                            RecordIn(after, first.tile) == first.Record() && RecordIn(after, second.tile) == second.Record() &&
                            OldEntriesKept(before, after, static_cast<std::uint32_t>(block));
        lost += !landed;
        untrue += !told;
        EXPECT_TRUE(landed);
        EXPECT_TRUE(told) << one.Err() << two.Err();
        EXPECT_NE(ways.find("\"way\":\"rebuild\""), std::string::npos) << ways;
        EXPECT_NE(ways.find("\"way\":\"in place\""), std::string::npos) << ways;
        EXPECT_EQ(Names(set_), baseNames_);
        if (HasFailure() && runs <= 100) break;
    }
    std::printf("anim patch races on one block: %d runs, %d lost or damaged, %d untrue exit codes or messages\n", done,
                lost, untrue);
}

// While another writer holds the lock, both writers of the tool give up after their
// wait, say so, exit 1 and write nothing, not even the staging file.
TEST_F(RaceTest, WritersGiveUpWhileTheDataSetIsLocked) {
    const Bytes verdata = ReadFileBytes(InSet("VERDATA.MUL")), tiledata = ReadFileBytes(InSet("TILEDATA.MUL"));
    {
        const WriterLock held = WriterLock::ForFiles({InSet("TILEDATA.MUL"), InSet("VERDATA.MUL")});
        ASSERT_TRUE(held.Exclusive());
        Cli art(set_, {"art", "patch", "7", Picture("a.bmp")}, Log("a"));
        Cli tile(set_, {"tile", "7", "--set", "weight=3"}, Log("t"));
        EXPECT_EQ(art.Wait(), 1);
        EXPECT_EQ(tile.Wait(), 1);
        const std::string why = " was not written: another editor or tessarol-cli is writing to the same data files "
                                "and did not finish in time\n";
        EXPECT_EQ(art.Err(), "ERROR: VERDATA.MUL" + why);
        EXPECT_EQ(tile.Err(), "ERROR: TILEDATA.MUL" + why);
        EXPECT_EQ(art.Out() + tile.Out(), "");
    }
    EXPECT_TRUE(ReadFileBytes(InSet("VERDATA.MUL")) == verdata);
    EXPECT_TRUE(ReadFileBytes(InSet("TILEDATA.MUL")) == tiledata);
    EXPECT_EQ(Names(set_), baseNames_);
}

// A rebuild of a big VERDATA.MUL killed at many points of its work: VERDATA.MUL is
// the old or the new version, never anything between; no "verdata.tmp" appears (nothing
// held VERDATA.MUL); and the next patch succeeds on top of whichever it is, leaving no
// file of the killed one behind.
// A writer of VERDATA.MUL killed with SIGKILL at moments spread over its run, again and
// again, on a VERDATA.MUL made large with `megabytes` of data of a file id the programs
// do not use: each time VERDATA.MUL is the old or the new version whole, no verdata.tmp
// appears, and the next patch (tile 78) lands on top and removes what the killed one left.
// Returns what one whole run of `victim` makes of `big`.
Bytes RaceTest::KillAgainAndAgain(const char* what, const Bytes& big, const std::vector<std::string>& victimArgs) {
    const int kills = Runs("TESSAROL_KILLS", 12);
    const Bytes b = Encoded("b.dat");

    // One whole run, to spread the kills over its length.
    WriteFileBytes(InSet("VERDATA.MUL"), big);
    const auto start = std::chrono::steady_clock::now();
    {
        Cli whole(set_, victimArgs, Log("whole"));
        EXPECT_EQ(whole.Wait(), 0) << whole.Err();
    }
    const auto length = std::chrono::steady_clock::now() - start;
    const Bytes made = ReadFileBytes(InSet("VERDATA.MUL"));

    int done = 0, old = 0, complete = 0, broken = 0, privateLeft = 0, stagingLeft = 0, finished = 0;
    for (int k = 0; k < kills; ++k) {
        ++done;
        SCOPED_TRACE(std::string(what) + ": kill " + std::to_string(k));
        WriteFileBytes(InSet("VERDATA.MUL"), big);
        {
            Cli victim(set_, victimArgs, Log("victim"));
            std::this_thread::sleep_for(length * 1.2 * k / std::max(kills - 1, 1));
            victim.Kill();
            finished += victim.Wait() == 0;
        }
        const Bytes now = ReadFileBytes(InSet("VERDATA.MUL"));
        old += now == big;
        complete += now == made;
        broken += now != big && now != made;
        for (const std::string& name : Names(set_)) {
            privateLeft += name.starts_with("verdata.tmp-");
            stagingLeft += name == "mirtoc.dat";
        }
        EXPECT_TRUE(now == big || now == made);
        EXPECT_FALSE(FileExists(InSet("verdata.tmp")));

        Cli next(set_, {"art", "patch", "78", Picture("b.bmp")}, Log("next"));
        EXPECT_EQ(next.Wait(), 0);
        EXPECT_EQ(next.Err(), kCompleted);
        EXPECT_TRUE(ReadFileBytes(InSet("VERDATA.MUL")) == Grown(now, kFileIdArt, kStaticBlockBase + 78, b));
        EXPECT_EQ(Names(set_), baseNames_);
        if (HasFailure() && kills <= 100) break;
    }
    std::printf("killed %s of a %zu-byte VERDATA.MUL: %d kills (%d had finished), %d old, %d new, %d neither; "
                "left behind: %d private files, %d staging files, all removed by the next patch\n",
                what, big.size(), done, finished, old, complete, broken, privateLeft, stagingLeft);
    return made;
}

// Data of a file id the programs do not use, carried along unread.
Bytes Filler(std::size_t megabytes, int seed) {
    Bytes filler(megabytes << 20);
    for (std::size_t i = 0; i < filler.size(); ++i) filler[i] = static_cast<std::uint8_t>(i * 31 + (i >> 12) + seed);
    return filler;
}

TEST_F(RaceTest, KilledRebuildsLeaveOldOrNewAndTheNextPatchLosesNothing) {
    const auto megabytes = static_cast<std::size_t>(Runs("TESSAROL_KILL_MB", 16));
    const Bytes big = Grown(ReadFileBytes(InSet("VERDATA.MUL")), 9, 1, Filler(megabytes, 0));
    const Bytes made = KillAgainAndAgain("rebuilds", big, {"art", "patch", "77", Picture("a.bmp")});
    EXPECT_TRUE(made == Grown(big, kFileIdArt, kStaticBlockBase + 77, Encoded("a.dat")));
}

// compact and revert write through the same replace: killed, they too leave the old
// or the new version, and the next patch finds nothing of theirs in its way.
TEST_F(RaceTest, KilledCompactsAndRevertsLeaveOldOrNew) {
    const auto megabytes = static_cast<std::size_t>(Runs("TESSAROL_KILL_MB", 16));
    // A large entry hidden by a later one of the same block: compact takes it out.
    const Bytes hidden = Filler(megabytes / 2, 1);
    const Bytes big = Grown(Grown(ReadFileBytes(InSet("VERDATA.MUL")), 9, 1, hidden), 9, 1, Filler(megabytes / 2, 2));
    const Bytes compacted = KillAgainAndAgain("compacts", big, {"verdata", "compact"});
    EXPECT_LE(compacted.size() + hidden.size(), big.size());

    // Tile 77's art patch on top of all that: revert takes it out again, to the byte.
    const Bytes patched = Grown(big, kFileIdArt, kStaticBlockBase + 77, Encoded("a.dat"));
    const Bytes reverted = KillAgainAndAgain("reverts", patched, {"verdata", "revert", "77"});
    EXPECT_TRUE(reverted == big);
}

}  // namespace
}  // namespace tess

#endif  // _WIN32: the races use fork and signals
