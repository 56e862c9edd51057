#pragma once
// The recovery file of a stop that could not save every character: each
// record the database-server link still held, one per line, as the upper-
// case hexadecimal text of the bytes a DB_SAVEHUMANRCD2 request carries
// (THumData::asstring, without the closing zero byte). The file lives under
// the program directory as "Log/unsaved-<yyyymmdd-hhnnss>.txt" (local time),
// readable by the server's user only. Pet saves the link still held go to
// "Log/unsaved-pets-<yyyymmdd-hhnnss>.txt" the same way, one pet record
// (TPetData::asstring, the bytes a pet save request carries) a line.
#include <cstddef>
#include <string>
#include <vector>

#include "foundation/records/HumData.h"
#include "foundation/records/PetData.h"

namespace quarn {

class TFrontEngine;

// Writes the records to a new recovery file; `path` is its name. False
// (logged) when it cannot be written.
bool WriteUnsavedFile(const std::vector<THumData>& records, std::string& path);
// Reads a recovery file back (a damaged line is logged and skipped, and
// counted in `damaged` when given).
bool ReadUnsavedFile(const std::string& path, std::vector<THumData>& records, std::size_t* damaged = nullptr);

// A character recovery file an earlier stop left, as the next start finds
// it: the database-server link sends its records again.
struct TRecoveryFile {
  std::string sPath;
  std::vector<THumData> Records;
  bool boDamaged = false;  // a line of it could not be read
};
// Every character recovery file under the program directory's Log/, oldest
// first (the pets' files are not among them); each one found is logged.
std::vector<TRecoveryFile> ReadRecoveryFiles();
// The same for the pet records.
bool WriteUnsavedPetFile(const std::vector<TPetData>& records, std::string& path);
bool ReadUnsavedPetFile(const std::string& path, std::vector<TPetData>& records);

// The stop of the link: lets it finish what it can within waitMs, and
// writes whatever is still unsaved to a recovery file (its name logged).
// Returns the number of records (characters and pets) written there.
int StopFrontEngineKeepingUnsaved(TFrontEngine& front, unsigned long long waitMs);

}  // namespace quarn
