#pragma once
// Registers the races of the monster families of this library with the
// race table (called when the monster subsystem is installed).
namespace quarn {

void RegisterFamilyRaces();

}  // namespace quarn
