#pragma once
// Cache hints for a walk over many creatures (the monster manager's cycle
// visits thousands per tick, each spread over its own 8 KB). A creature's
// fields lie where its groups put them, so one step reads many cache lines
// far apart; asking for them a few creatures ahead lets the loads of
// several creatures overlap instead of each waiting in turn.
//
// Hints only: nothing is read that a hint names, and a wrong or stale
// address costs a wasted fetch, never a fault.
namespace quarn {

class TBaseObject;

// The liveness slot ValidCret(obj) reads and the creature's leading lines
// (kind, map, position, ghost and death flags, queue, owned parts, the run
// ticks, master and target). obj need not be alive.
void PrefetchCretHead(const TBaseObject* obj);
// The lines of obj's ability block that the due test reads (HP, max HP).
// obj must be alive (its part pointers are read).
void PrefetchCretAbil(const TBaseObject* obj);
// The rest of what one step of a monster reads: flags, walk and fight
// ticks, recovery, the status tables, the view list and the behaviour
// fields that follow the base object. obj must be alive.
void PrefetchCretStep(const TBaseObject* obj);

}  // namespace quarn
