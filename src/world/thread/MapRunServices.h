#pragma once
// Wires the map run's services into the maps and the creature core: the
// ground-item expiry queue, door closing, safe-zone borders, the map list
// for border events and the castle as the relation tests see it. Called by
// the start-up once the map list exists; a second call does no harm.
namespace quarn {

void InstallMapRunServices();
// Takes them out again (tests).
void RemoveMapRunServices();

}  // namespace quarn
