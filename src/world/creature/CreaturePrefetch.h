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

// The liveness slot ValidCret(obj) reads and the lines of the creature
// that the monster stage's visit reads (kind, map, position, ghost and
// death flags, part pointers, run ticks, master, target, wake modes). obj
// need not be alive.
void PrefetchCretHead(const TBaseObject* obj);
// The liveness slot and the line of the cell fields (position, ghost and
// death flags) only: what a scan of the creatures in view reads of each
// before it picks one. obj need not be alive.
void PrefetchCretCell(const TBaseObject* obj);
// The lines of obj's ability block and queue that the wake test reads
// (HP, max HP, the queue's count). obj must be alive (its part pointers
// are read).
void PrefetchCretParts(const TBaseObject* obj);
// The rest of what one step of a monster reads: the leading group, flags, walk and fight
// ticks, recovery, the status tables, the view list and the behaviour
// fields that follow the base object. obj must be alive.
void PrefetchCretStep(const TBaseObject* obj);

}  // namespace quarn
