#pragma once
// What the writers of the data files have to say, as values. A writer hands back its
// notes in order; the window shows them as message boxes once the writer is done and
// its lock is given up (so no other writer waits on a box nobody has closed yet), and
// the command-line tool prints them. Every text is in one table (Notices.cpp).

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace tess {

class FileOps;
class Messages;
class WriterLock;

enum class Said : std::uint8_t {
    // Success, captioned "SUCCES".
    PatchCompleted,
    Completed,            // detail: what was completed ("compact completed")
    // Plain information, the application's own dialog.
    PendingPutInPlace,
    // Errors, captioned "ERROR".
    InUseLeftInTmp,       // the new version waits in verdata.tmp (where the system refuses the replace)
    NotFound,             // detail: the file's name, then after '\n' where it was looked for
    NotRegularFile,       // detail: the file's name, then after '\n' where it was looked for
    ReadOnly,             // detail: the file's name
    Damaged,              // detail: what is wrong
    CannotReadVerdata,
    LockBusy,             // detail: the file's name
    LockUnavailable,      // detail: the file's name, then after '\n' why
    PendingInUse,
    PendingIncomplete,
    PendingUnreadable,
    PendingStale,
    CannotReadSource,
    SourceIsPending,
    TooBig,
    CannotCreateFile,
    CannotWriteFile,
    CannotWriteStaging,
    CannotWriteTmp,
    CannotReplace,
    AnimationInUse,
    AnimationCannotOpen,
    AnimationWriteFailed,
    CannotReadAnimData,
    NoTileRecord,         // detail: the tile number
    TileWriteFailed,
    Refused,              // detail: the whole text (a planner's refusal, an encoder's)
};

struct Note {
    Said said;
    std::string detail;
    bool operator==(const Note&) const = default;
};
using Notes = std::vector<Note>;

// How a failed test shows a note: its text.
void PrintTo(const Note& note, std::ostream* os);

// The text of a note, exactly as it is shown.
std::string TextOf(const Note& note);

// Shows the notes in order: "SUCCES" boxes for success, the plain dialog for
// information, "ERROR" boxes for the rest.
void ShowNotes(const Notes& notes, Messages& messages);

// The writers' lock for `files` (see FileLock.h): true when it is held; otherwise the
// note that says why nothing may be written (`what` names the file in it).
bool TakeWritersLock(FileOps& ops, const std::vector<std::string>& files, const std::string& what,
                     WriterLock& lock, Notes& notes);

// "<name> not found", or "<name> is not a regular file" when `path` names something
// that exists but is no file (a folder, a FIFO, a device); on a line of its own
// after it, the path that was tried as TriedPath shows it ("ART.MUL not
// found\n/home/u/game/ART.MUL"), or for an empty path that fileloc.cfg names none.
Note MissingFileNote(const std::string& name, const std::string& path);

}  // namespace tess
