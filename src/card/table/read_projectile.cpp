/*
 * Reads a projectile tree as a spell projectile or as a projectile object; both entry points
 * consume their tree, so a caller wanting both readings must clone it first.
 */
#include "card/table/read_projectile.hpp"

#include <utility>

#include "json/codec_define.hpp"

namespace skirmosim::card {

Result<RawSpellProjectile> read_spell_projectile(json::Value tree) {
  return json::from_tree<RawSpellProjectile>(std::move(tree));
}

Result<RawProjectileObj> read_projectile_obj(json::Value tree) {
  return json::from_tree<RawProjectileObj>(std::move(tree));
}

}  // namespace skirmosim::card

namespace skirmosim::json {

SKIRMOSIM_JSON_DEFINE_RECORD(card::RawSpellProjectile)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawProjectileObj)

}  // namespace skirmosim::json
