#pragma once
// The combat field with a flag hero (its flag and two spawns) and a tomb (its waiting and pressed
// monsters), on a 100 ms tick.

#include "../../combat/combat_field.hpp"
#include "state/mechanics/flags.hpp"

namespace flag_tomb_test {

using namespace combat_test;

struct FlagTombField : Field {
  std::uint16_t hero = 0, flag = 0, group = 0, tomb = 0, passive = 0, active = 0, veil = 0;
  card::FlagSpawnsDef fdef;
  card::TombMonsterDef tdef;

  FlagTombField() {
    s.config.calib.tick_ms = 100;
    BuffDef v;
    v.damage_reduction = 100;
    db->buffs.push_back(v);
    veil = static_cast<std::uint16_t>(db->buffs.size() - 1);
    group = melee;
    CardDef f = db->row(melee);
    f.name = "Banner";
    flag = db->push(f).value();
    fdef.flag = flag;
    fdef.hide = BuffApply{veil, 600000};
    fdef.window_ms = 1000;  // 10 ticks
    fdef.fade_ms = 550;     // 5 ticks
    fdef.kill_ms = 450;     // 4 ticks
    fdef.group = {group};
    fdef.spawns = {{ranged, 1, 2, 0}, {splasher, -1, 2, 250}};
    hero = with_ability("Bannerman", melee, card::AbilityEffect::FlagSpawns{fdef});
    db->rows[flag].ability = db->row(hero).ability;

    CardDef p = db->row(melee);
    p.name = "Sleeper";
    passive = db->push(p).value();
    p.name = "Waker";
    active = db->push(p).value();
    tdef.passive = passive;
    tdef.active = active;
    tdef.base = splasher;
    tdef.hide = BuffApply{veil, 600000};
    tdef.window_ms = 300;  // with the fade, 5 ticks
    tdef.fade_ms = 250;
    CardDef t = db->row(melee);
    t.name = "Crypt";
    t.kind = CardKind::Building;
    t.speed = 0;
    tomb = db->push(t).value();
    card::AbilityDef a;
    a.effect = card::AbilityEffect::TombMonster{tdef};
    for (const std::uint16_t r : {tomb, passive, active}) db->rows[r].ability = a;
    s.config.cards = db;
  }
  std::uint16_t with_ability(const char* name, std::uint16_t like, card::AbilityEffect effect) {
    CardDef h = db->row(like);
    h.name = name;
    h.ability = card::AbilityDef{};
    h.ability->effect = std::move(effect);
    return db->push(h).value();
  }
  EntityId id(std::uint32_t slot) const { return s.ents.id_of(slot); }
  // Runs the flag drop over one batch of deaths.
  void reap(std::initializer_list<std::uint32_t> dead) {
    s.scratch.reap.dead.clear();
    for (const std::uint32_t d : dead) s.scratch.reap.dead.push_back(id(d));
    reap_flags(s, s.warps);
  }
  void played(Team side, std::uint16_t form, std::uint32_t at) {
    s.warps.flag_plays.emplace_back(side, form, at);
  }
  // Takes the unit away as the Reap phase would, freeing its slot.
  void remove(std::uint32_t slot) {
    s.ents.despawn(id(slot));
    s.spatial.rebuild(s.ents);
  }
  bool queued_to_die(std::uint32_t slot) const {
    const auto& q = s.death_queue;
    return std::find(q.begin(), q.end(), id(slot)) != q.end();
  }
};

}  // namespace flag_tomb_test
