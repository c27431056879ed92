/*
 * Turns the writers' notes into shown messages. Each Said kind has one row in kTable giving its
 * style and a text whose "{}" marks stand for the note's detail. TextOf builds the text: lock
 * notes get theirs from the lock's own message functions, and not-found notes keep a second line
 * holding the tried path. ShowNotes sends each note to the Messages call that matches its style.
 * TakeWritersLock and MissingFileNote build notes in the detail shape that TextOf later splits at
 * the first line feed.
 */
#include "datafiles/Notices.h"

#include <filesystem>
#include <ostream>
#include <system_error>

#include "datafiles/ConfigFile.h"
#include "platform/FileLock.h"
#include "platform/FileOps.h"
#include "platform/Messages.h"

namespace tess {

namespace {

// Picks the Messages call ShowNotes uses: a captioned message box, a plain message, or an error.
enum class Style { Success, Information, Error };

// One row of kTable: a note kind, how it is shown, and its text.
struct Entry {
    Said said;
    Style style;
    const char* text;  // each "{}" stands for the note's detail
};

// Every text the writers show. The long-standing ones stay word for word, odd
// spellings included, since users and scripts know them; the others say what
// happened and what the file holds now.
constexpr Entry kTable[] = {
    {Said::PatchCompleted, Style::Success, "patch completed succesfully"},
    {Said::Completed, Style::Success, "{}"},
    {Said::PendingPutInPlace, Style::Information,
     "verdata.tmp, an earlier patch left there while VERDATA.MUL was in use, is now VERDATA.MUL; the new patch "
     "goes on top of it"},
    {Said::InUseLeftInTmp, Style::Error,
     "VERDATA.MUL is in use by another application. the new verdata is stored as VERDATA.TMP"},
    {Said::NotFound, Style::Error, "{} not found"},
    {Said::NotRegularFile, Style::Error, "{} is not a regular file (it is a folder, a FIFO or a device)"},
    {Said::ReadOnly, Style::Error, "{} is read-only; {} is unchanged"},
    {Said::Damaged, Style::Error, "VERDATA.MUL is damaged: {}; VERDATA.MUL is unchanged"},
    {Said::CannotReadVerdata, Style::Error, "cannot read VERDATA.MUL; VERDATA.MUL is unchanged"},
    {Said::LockBusy, Style::Error, ""},         // WriterLockBusyMessage
    {Said::LockUnavailable, Style::Error, ""},  // WriterLockUnavailableMessage
    {Said::PendingInUse, Style::Error,
     "verdata.tmp holds an earlier patch of this VERDATA.MUL that was left there while VERDATA.MUL was in use, "
     "and another application still holds VERDATA.MUL: close it and patch again, and verdata.tmp is put in "
     "place first; VERDATA.MUL is unchanged"},
    {Said::PendingIncomplete, Style::Error,
     "verdata.tmp is incomplete (its index and its length disagree), so it is no usable VERDATA.MUL: delete it "
     "or move it away before patching again; VERDATA.MUL is unchanged"},
    {Said::PendingUnreadable, Style::Error,
     "verdata.tmp cannot be read, so it is no usable VERDATA.MUL: delete it or move it away before patching "
     "again; VERDATA.MUL is unchanged"},
    {Said::PendingStale, Style::Error,
     "verdata.tmp holds a version of VERDATA.MUL left there while VERDATA.MUL was in use, and it is not "
     "VERDATA.MUL as it is now with one patch added (it is an earlier VERDATA.MUL patched, or a compacted or "
     "reverted one): putting it in place could lose changes, so it is left alone; put it in place or move it "
     "away by hand before patching again; VERDATA.MUL is unchanged"},
    {Said::CannotReadSource, Style::Error, "cannot read the patch source file; VERDATA.MUL is unchanged"},
    {Said::SourceIsPending, Style::Error, "the patch source cannot be verdata.tmp itself; VERDATA.MUL is unchanged"},
    {Said::TooBig, Style::Error, "the patched VERDATA.MUL would exceed 4 GB; VERDATA.MUL is unchanged"},
    {Said::CannotCreateFile, Style::Error, "cannot create file"},
    {Said::CannotWriteFile, Style::Error, "cannot write file; nothing was saved"},
    {Said::CannotWriteStaging, Style::Error, "cannot write mirtoc.dat; VERDATA.MUL is unchanged"},
    {Said::CannotWriteTmp, Style::Error, "cannot write verdata.tmp; VERDATA.MUL is unchanged"},
    {Said::CannotReplace, Style::Error, "cannot replace VERDATA.MUL with verdata.tmp; VERDATA.MUL is unchanged"},
    {Said::AnimationInUse, Style::Error,
     "VERDATA.MUL is in use by another application; the animation was not patched"},
    {Said::AnimationCannotOpen, Style::Error, "cannot open VERDATA.MUL for writing; the animation was not patched"},
    {Said::AnimationWriteFailed, Style::Error, "writing VERDATA.MUL failed; the animation may not have been saved"},
    {Said::CannotReadAnimData, Style::Error, "cannot read animdata.mul; VERDATA.MUL is unchanged"},
    {Said::NoTileRecord, Style::Error, "tile {} has no record in TILEDATA.MUL; nothing was written"},
    {Said::TileWriteFailed, Style::Error, "writing TILEDATA.MUL failed; the record may not have been saved"},
    {Said::Refused, Style::Error, "{}"},
};

// Linear search of kTable; a Said with no row falls back to kTable[0], the PatchCompleted success
// text.
const Entry& EntryOf(Said said) {
    for (const Entry& e : kTable)
        if (e.said == said) return e;
    return kTable[0];
}

// Copies text, putting detail in place of every "{}". For example, ReadOnly with detail
// "TILEDATA.MUL" gives "TILEDATA.MUL is read-only; TILEDATA.MUL is unchanged". A lone '{' or '}'
// is copied as it is.
std::string Fill(const char* text, const std::string& detail) {
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) {
        // Reading p[1] stays inside the string, because p[0] is '{' and so is not the terminator.
        if (p[0] == '{' && p[1] == '}') {
            out += detail;
            // Steps past the '}' as well, so the loop's own increment moves beyond the pair.
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

}  // namespace

std::string TextOf(const Note& note) {
    switch (note.said) {
        // The table row for LockBusy is empty; the whole text comes from WriterLockBusyMessage.
        case Said::LockBusy: return WriterLockBusyMessage(note.detail);
        case Said::LockUnavailable: {
            // The detail is what + "\n" + reason, as TakeWritersLock stores it. Without a line
            // feed, the reason passed on is empty.
            const auto cut = note.detail.find('\n');
            return WriterLockUnavailableMessage(note.detail.substr(0, cut),
                                                cut == std::string::npos ? std::string() : note.detail.substr(cut + 1));
        }
        case Said::NotFound:
        case Said::NotRegularFile: {
            // The name goes into the text, the path that was tried follows on a line of its own.
            const auto cut = note.detail.find('\n');
            const std::string text = Fill(EntryOf(note.said).text, note.detail.substr(0, cut));
            // substr(cut) keeps the line feed, so "ART.MUL\n/home/u/ART.MUL" becomes "ART.MUL not
            // found\n/home/u/ART.MUL".
            return cut == std::string::npos ? text : text + note.detail.substr(cut);
        }
        default: return Fill(EntryOf(note.said).text, note.detail);
    }
}

// Writes the note's full text between double quotes.
void PrintTo(const Note& note, std::ostream* os) { *os << '"' << TextOf(note) << '"'; }

// Shows the notes one by one, in their order. Each one is routed by the style of its table row.
void ShowNotes(const Notes& notes, Messages& messages) {
    for (const Note& note : notes) {
        switch (EntryOf(note.said).style) {
            case Style::Success: messages.MessageBox(TextOf(note), kSuccessCaption); break;
            case Style::Information: messages.ShowMessage(TextOf(note)); break;
            case Style::Error: messages.Error(TextOf(note)); break;
        }
    }
}

bool TakeWritersLock(FileOps& ops, const std::vector<std::string>& files, const std::string& what, WriterLock& lock,
                     Notes& notes) {
    // Replaces whatever lock was held before. On Held it returns true and adds no note.
    lock = ops.LockWriters(files);
    switch (lock.status()) {
        case WriterLock::Status::Held: return true;
        case WriterLock::Status::Busy: notes.push_back({Said::LockBusy, what}); break;
        // Joins the reason after a line feed; TextOf splits the two apart again.
        case WriterLock::Status::Unavailable: notes.push_back({Said::LockUnavailable, what + "\n" + lock.Reason()}); break;
    }
    return false;
}

Note MissingFileNote(const std::string& name, const std::string& path) {
    std::error_code ec;
    // An empty path means fileloc.cfg gave no line for this file. It counts as not found without
    // asking the file system.
    const auto type = path.empty() ? std::filesystem::file_type::not_found
                                   : std::filesystem::status(path, ec).type();
    // NotRegularFile is chosen only when status succeeded and found something other than a regular
    // file, such as a folder, FIFO or device. An error or a missing entry gives NotFound.
    const bool elsewise = type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::none &&
                          type != std::filesystem::file_type::regular && !ec;
    // The tried path is shown absolute and normalised. An empty path names fileloc.cfg instead,
    // since that is where the path should have come from.
    const std::string tried = path.empty() ? "(" + TriedPath(kConfigFileName) + " names no path for it)" : TriedPath(path);
    // The detail is name + "\n" + tried, the shape that TextOf splits for NotFound and
    // NotRegularFile.
    return {elsewise ? Said::NotRegularFile : Said::NotFound, name + "\n" + tried};
}

}  // namespace tess
