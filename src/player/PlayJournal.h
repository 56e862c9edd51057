#pragma once
// Notes kept in the player's saved record (its attribute JSON, an object)
// of steps that moved money or items with that record: saved in the same
// save as what moved, so a step found noted after a restart moved before
// and is not carried out again. One array of texts per key, the latest
// `kept` entries.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quarn {

// Whether the record's attribute text notes `entry` under `key`.
bool RecordNoteHas(const std::string& sAttrJson, std::string_view key, const std::string& entry);
// Notes `entry` under `key`, the oldest going beyond `kept`; false (the
// text kept as it is) when the text is neither empty nor a JSON object.
bool RecordNoteAdd(std::string& sAttrJson, std::string_view key, const std::string& entry, std::size_t kept);

// Dated notes: `key` holds an object of entries, each with the Unix time
// (seconds) it was noted, for steps a peer may ask again for a while.
// Has: whether `entry` is noted there. Add: notes it at `nowUnix`, drops
// the notes older than `keepSecs`, then the oldest beyond `most`
// (`droppedEarly`, when given, counts those, younger than `keepSecs`);
// false (the text kept as it is) when the text is neither empty nor a JSON
// object.
bool RecordDatedNoteHas(const std::string& sAttrJson, std::string_view key, const std::string& entry);
bool RecordDatedNoteAdd(std::string& sAttrJson, std::string_view key, const std::string& entry, std::int64_t nowUnix,
                        std::int64_t keepSecs, std::size_t most, std::size_t* droppedEarly = nullptr);

}  // namespace quarn
