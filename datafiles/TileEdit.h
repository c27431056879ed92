#pragma once
// One tile record on the program state: read into CurrentTile for the property
// editor, and written in place into TILEDATA.MUL by Save. (Both live in
// TileData.cpp beside the readers they use.)

#include <cstdint>

#include "datafiles/TileData.h"
#include "platform/FileOps.h"

namespace tess {

struct ProgramState;

// Record N of the open TILEDATA.MUL into state.CurrentTile. False when the file
// holds no whole record N (or is not open); CurrentTile is then unchanged.
bool ReadCurrentTile(ProgramState& state, std::int32_t n);

enum class TileWriteResult { Written, NoSuchRecord, CannotOpen, WriteFailed, ReopenFailed, Busy, ReadOnly };

// Writes one record in place through a second opening ("r+b"), synced, and reopens
// the file read-only. Refuses (with a message, writing nothing) a tile number that has
// no whole record in the file. Messages: "cannot create file" (the file is then
// reopened read-only, so it can still be read), "TILEDATA.MUL not found".
// A failed write, sync or close is reported as WriteFailed (the file is reopened all
// the same). A read-only TILEDATA.MUL is refused ("TILEDATA.MUL is read-only; ...").
// Runs under the writers' lock; Busy when another writer kept it too long or no lock
// could be had. The messages are shown once the lock is given up. A caller that reads
// the record it changes takes the lock around both (FileOps::LockWriters): the lock
// nests. Opens, writes and closes go through ops.
TileWriteResult WriteTileRecord(ProgramState& state, std::int32_t n, const TileRecord& record,
                                FileOps& ops = SystemFileOps());

}  // namespace tess
