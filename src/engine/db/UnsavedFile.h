#pragma once
// The recovery file of a stop that could not save every character: each
// record the database-server link still held, one per line, as the upper-
// case hexadecimal text of the bytes a DB_SAVEHUMANRCD2 request carries
// (THumData::asstring, without the closing zero byte). The file lives under
// the program directory as "Log/unsaved-<yyyymmdd-hhnnss>.txt" (local time),
// readable by the server's user only.
#include <string>
#include <vector>

#include "foundation/records/HumData.h"

namespace quarn {

class TFrontEngine;

// Writes the records to a new recovery file; `path` is its name. False
// (logged) when it cannot be written.
bool WriteUnsavedFile(const std::vector<THumData>& records, std::string& path);
// Reads a recovery file back (a damaged line is logged and skipped).
bool ReadUnsavedFile(const std::string& path, std::vector<THumData>& records);

// The stop of the link: lets it finish what it can within waitMs, and
// writes whatever is still unsaved to a recovery file (its name logged).
// Returns the number of records written there.
int StopFrontEngineKeepingUnsaved(TFrontEngine& front, unsigned long long waitMs);

}  // namespace quarn
