// The codecs of the records read with "read_blocks.hpp", compiled here once.
#include "card/table/read_blocks.hpp"

#include "json/codec_define.hpp"

namespace skirmosim::json {

// The list has the same 29 types, in the same order, as the ONCE lines of the header, which makes
// it easy to compare the two when a block is added or dropped. The field lists themselves stay in
// the header; a change to a key or a default is made there and reaches the codec when this file is
// compiled again. codec_define.hpp is included here and not in the header, so users of the header
// do not get it from there.
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawSpawner)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawDeathSpawn)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawSummonMember)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawSecondSummon)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawSpawnPathfind)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawIntervalSpawner)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawLifeState)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawTransform)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawIdleArea)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawMana)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawEnchantCollect)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawEnchantBolt)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawEnchantBuff)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawEnchantFriends)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawAttackSelect)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawSpecial)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawVariableDamage)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawBuffOnDamage)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawParry)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawReflectedAttack)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawIdleBuff)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawIdleInvisibility)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawDash)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawJump)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawCharge)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawRampLevel)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawRamp)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawComboStage)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawCombo)

}  // namespace skirmosim::json
