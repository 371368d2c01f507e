// The codecs of the records read with "read_evo_attack.hpp", compiled here once.
#include "card/table/read_evo_attack.hpp"

#include "json/codec_define.hpp"

namespace skirmosim::json {

// Seventeen lines, one for each ONCE line in the header and in the same order. A record added
// there needs a line here too, so that its codec is compiled. They stand inside skirmosim::json,
// where card:: is found through the outer skirmosim namespace.
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawFarShot)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawFirstHit)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawUppercut)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawAxe)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawBounce)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawEvoChain)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawStages)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawSnipeShot)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawSpear)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawShieldBlast)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawChargeAfterShield)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawFreezeVolley)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawSnipe)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawDartPoison)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawAttackArea)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawKillHeal)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawFireworks)

}  // namespace skirmosim::json
