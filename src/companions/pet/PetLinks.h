#pragma once
// Where the pets reach the database-server link and where new pet GUIDs
// come from. The start-up sets the links before the world threads run;
// tests hand their own.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace quarn {

struct TSavePetRcd;

struct TPetLinks {
  // Queues a pet save (the link sends it as its save request).
  std::function<void(std::unique_ptr<TSavePetRcd>)> SavePet;
  // Queues the load of an owner's stored pets.
  std::function<void(const std::string& sOwnerUserID, std::int32_t nType, const std::string& sPetGUID)> LoadPets;
};
void SetPetLinks(TPetLinks links);
const TPetLinks& PetLinks();

// A new pet GUID: 32 upper-case hexadecimal digits. Tests may seed the
// source (nullptr restores the random one).
std::string NewPetGUID();
void SetPetGuidSource(std::function<std::string()> source);

// The variables text of a pet record: key=value pairs joined with ";". In
// keys and values "%", ";", "=" and blanks are written %25, %3B, %3D and
// %20, so every text comes back as it was.
std::string PetVarEscape(const std::string& s);
std::string PetVarUnescape(const std::string& s);
// Reads a variables text: pairs split at ";", each at its first "=";
// quotes are taken literally; a duplicate key keeps the last value (one
// log line). Any text reads.
void ParsePetVars(const std::string& sVarStr, std::map<std::string, std::string>& out);

}  // namespace quarn
