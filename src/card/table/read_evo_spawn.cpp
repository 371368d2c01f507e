// The codecs of the records read with "read_evo_spawn.hpp", compiled here once.
#include "card/table/read_evo_spawn.hpp"

#include "json/codec_define.hpp"

namespace skirmosim::json {

// Has to come after the header, which supplies the Record tables, and after codec_define.hpp,
// which supplies the macro. Keep one line per record: a repeated line would define the same codec
// twice, and a dropped one would leave that record without the definition compiled here.
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawShotSpawn)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawSpawnBelow)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawDeathAction)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawDuplication)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawArmy)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawMirror)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawGhost)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawBarrel)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawDrill)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawSoulDrain)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawRageArea)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawRageGhost)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawSpawnRage)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawRamPush)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawRam)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawFall)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawDataOnly)

}  // namespace skirmosim::json
