// The worklist of referenced units. Every name a row makes is either an object the row carries
// (a death projectile or an area, attached to the row), a bottle (an area behind a fuse), or a
// unit: a card's own row, or a row loaded once from the card table's units. A loaded unit's own
// references follow it, down to a fixed depth. Unit rows are numbered in worklist order.

#include <algorithm>
#include <deque>
#include <map>
#include <string>
#include <variant>

#include "card/convert/convert_area.hpp"
#include "card/convert/convert_card.hpp"
#include "card/convert/convert_projectile.hpp"
#include "card/load/load_catalogue_state.hpp"
#include "card/table/read_card.hpp"
#include "card/table/read_projectile.hpp"
#include "core/fixed.hpp"

namespace skirmosim::card {

namespace {

// One name still to be settled. `row` is the row that made the reference and receives the result,
// not the row of the named unit; depth 0 is a reference made by a pending row itself, and each
// loaded unit adds one.
struct Work {
  std::string name;
  UnitUse use;
  std::uint16_t row = NO_ROW;
  std::uint8_t depth = 0;
};

// A unit's row, or why its name cannot be loaded.
using Outcome = std::variant<std::uint16_t, std::string>;

// Units are followed this many levels below a card; one that deep may not put units down.
constexpr int DEPTH_FOLLOWED = 4;

constexpr std::string_view ALREADY_CARRIES =
    "the card already carries a spell, an area or a projectile, and one spell object names one";

// The empty label for other tags is also the test behind is_object_use, so a case added here sends
// that tag to attach instead of resolve.
std::string_view object_label(UnitUseTag t) {
  switch (t) {
    case UnitUseTag::DeathProjectile:
      return "death projectile";
    case UnitUseTag::DeployAreaEffect:
      return "deploy area effect";
    case UnitUseTag::SpawnAreaEffect:
      return "spawn area effect";
    case UnitUseTag::IdleArea:
      return "idle buff area";
    case UnitUseTag::DeathAreaEffect:
      return "death area effect";
    case UnitUseTag::ProjectileArea:
      return "projectile area";
    case UnitUseTag::DeploySpawnArea:
      return "deploy spawn area";
    default:
      return {};
  }
}

bool is_object_use(UnitUseTag t) { return !object_label(t).empty(); }

// projectile_area is not in this list, so a row that holds one can still take another object
// through attach.
bool already_carries_object(const CardDef& d) {
  return d.spell || d.death_area_effect || d.deploy_projectile || d.death_projectile ||
         d.deploy_area_effect || d.spawn_area_effect || d.idle_area || d.deploy_spawn_area;
}

// DeploySpawnArea has no case because attach deals with it and returns before it asks for a field.
std::optional<SpellDef>& object_field(CardDef& d, UnitUseTag t) {
  switch (t) {
    case UnitUseTag::DeathProjectile:
      return d.death_projectile;
    case UnitUseTag::DeployAreaEffect:
      return d.deploy_area_effect;
    case UnitUseTag::SpawnAreaEffect:
      return d.spawn_area_effect;
    case UnitUseTag::IdleArea:
      return d.idle_area;
    case UnitUseTag::DeathAreaEffect:
      return d.death_area_effect;
    case UnitUseTag::ProjectileArea:
      return d.projectile_area;
    default:
      fault("not an attached-object use");
  }
}

// The shape a spell releases its unit from: strikes are looked through to their delivery.
SpellShape* released_from(SpellShape* s) {
  // Strikes may deliver further strikes, so the walk goes on until another shape is found. Strikes
  // without a delivery stop it and are returned themselves; spawn_of then finds no spawn slot in
  // them.
  while (auto* k = s->get_if<SpellShape::Strikes>()) {
    if (!k->def->delivery) break;
    s = &**k->def->delivery;
  }
  return s;
}

// Two kinds of nothing come back: a null pointer for a shape that has no spawn slot, and a pointer
// to an empty optional for a slot that is not used. Callers must test both.
std::optional<SpawnDef>* spawn_of(SpellShape* s) {
  if (auto* p = s->get_if<SpellShape::Projectile>()) return &p->spawn;
  if (auto* r = s->get_if<SpellShape::Rolling>()) return &r->spawn;
  return nullptr;
}

// What a transformation may not turn a unit into, in the order the check reports them.
const char* transform_refusal(const CardDef& d, const NamedRefs& children) {
  // Deploy and spawn areas are looked for among the children because they are still references at
  // this point; their fields on the row are filled only when the worklist attaches them.
  auto child = [&children](UnitUseTag t) {
    return std::any_of(children.begin(), children.end(),
                       [t](const auto& c) { return c.first.tag == t; });
  };
  if (d.hide) return "a hide";
  if (d.spawner) return "a periodic spawner";
  if (d.life_state) return "a life-state controller";
  if (d.charge) return "a charge";
  if (d.jump) return "a jump";
  if (d.dash) return "a dash";
  if (d.special) return "a special";
  if (d.invisible_when_idle) return "an idle invisibility";
  if (d.idle_buff) return "an idle buff";
  if (d.deploy_projectile) return "a deploy projectile";
  if (child(UnitUseTag::DeployAreaEffect)) return "a deploy area effect";
  if (child(UnitUseTag::SpawnAreaEffect)) return "a spawn area effect";
  if (d.transform_at_hp) return "a transformation of its own";
  if (d.parry) return "a counter";
  if (d.attach) return "attached riders";
  if (d.mana && d.mana->collect) return "an elixir payout";
  if (d.enchant) return "an enchant";
  return nullptr;
}

// The queue stays sorted by depth: a loaded unit's references go to the back one level deeper, and
// an object's references go behind the last entry of their own level. Rows are therefore numbered
// level by level, and a change to where entries are inserted would change the numbering.
class Worklist {
 public:
  explicit Worklist(LoadState& s) : s_(s) {}

  void run() {
    // Variant forms are set aside in variant_refs and not resolved here. The other references
    // start at depth 0 in the order they were pending. Their names are moved out, which is why the
    // list is cleared afterwards.
    for (PendingRef& p : s_.pending) {
      if (p.use.tag == UnitUseTag::VariantForm)
        s_.variant_refs.push_back(std::move(p));
      else
        queue_.push_back({std::move(p.name), p.use, p.row, 0});
    }
    s_.pending.clear();
    while (!queue_.empty()) {
      // The entry is taken out of the queue before it is handled, because attach inserts into the
      // middle of the deque and that invalidates references to its elements.
      Work w = std::move(queue_.front());
      queue_.pop_front();
      // Once a row is refused, the rest of its entries are dropped, so no unit is loaded for its
      // sake alone.
      if (s_.refused_rows.contains(w.row)) continue;
      if (is_object_use(w.use.tag)) {
        attach(w);
        continue;
      }
      // A summoned name may be a bottle instead of a unit. When bottle_of finds none, the entry
      // goes on to be resolved like any other unit.
      if (w.use.tag == UnitUseTag::SpellSummon) {
        if (auto bottle = bottle_of(s_.ctx.units, w.name)) {
          attach_bottle(w, *bottle);
          continue;
        }
      }
      use_outcome(w, resolve(w));
    }
  }

 private:
  // An object's own references are the row's, queued after its other ones of the same depth.
  void insert_at_depth(NamedRefs refs, std::uint16_t row, std::uint8_t depth) {
    // Finds the first deeper entry and inserts before it. With depths 0, 0, 1, 1 and new
    // references of depth 0, they land at index 2. The iterator is taken anew from each insert,
    // since the old one is invalid, and stepping past it keeps the references in their order.
    auto at = std::find_if(queue_.begin(), queue_.end(),
                           [depth](const Work& w) { return w.depth > depth; });
    for (auto& [use, name] : refs) {
      at = queue_.insert(at, Work{std::move(name), use, row, depth});
      ++at;
    }
  }

  void attach(const Work& w) {
    const UnitUseTag t = w.use.tag;
    auto refuse = [&](std::string_view reason) {
      s_.refuse(w.row, std::string(object_label(t)) + " " + w.name + ": " + std::string(reason));
    };
    // Handled apart from the other objects, before the check for an object already carried. The
    // entries are kept so that use_outcome can compare each resolved unit with the area its entry
    // makes.
    if (t == UnitUseTag::DeploySpawnArea) {
      auto area = attach_deploy_spawn_area(s_, w.row, w.name);
      if (!area) return s_.refuse(w.row, area.error());
      for (DeploySpawnEntry& e : area->entries) deploy_spawns_.push_back(std::move(e));
      return insert_at_depth(std::move(area->refs), w.row, w.depth);
    }
    CardDef& r = s_.db.row_mut(w.row);
    // Only these four tags are held to one object per row; a death area effect and a projectile
    // area pass without the test.
    if ((t == UnitUseTag::DeathProjectile || t == UnitUseTag::DeployAreaEffect ||
         t == UnitUseTag::SpawnAreaEffect || t == UnitUseTag::IdleArea) &&
        already_carries_object(r))
      return refuse(ALREADY_CARRIES);

    // Both branches fill these two, and the row is written only after the last refusal, so a
    // refused object leaves the row's field as it was.
    SpellDef object;
    NamedRefs refs;
    if (t == UnitUseTag::DeathProjectile) {
      auto it = s_.ctx.projectiles.find(w.name);
      if (it == s_.ctx.projectiles.end())
        return refuse("no projectiles record in cards.json (the file lists " +
                      std::to_string(s_.ctx.projectiles.size()) + ")");
      // The record is cloned, so the table entry stays whole for another row that names the same
      // projectile.
      auto raw = read_spell_projectile(it->second.clone());
      if (!raw) return refuse(raw.error());
      auto converted = convert_death_projectile(*raw, s_.buffs);
      if (!converted) return refuse(converted.error());
      object = std::move(converted->spell);
      refs = std::move(converted->refs);
    } else {
      if (t == UnitUseTag::DeployAreaEffect) {
        // Counts everyone the card puts down: a count below 2 is one member, and a second summon
        // adds its own. A count of 3 with a second summon of 2 gives 5 and is refused, and so is 1
        // with 1; only a lone unit passes.
        std::int32_t members = r.count >= 2 ? r.count : 1;
        if (r.formation.second_summon)
          members = fixed::add(members, r.formation.second_summon->count);
        if (members > 1)
          return refuse("a deploy area effect on a card of " + std::to_string(members) +
                        " members is not simulated");
      }
      auto it = s_.ctx.area_effect_objects.find(w.name);
      if (it == s_.ctx.area_effect_objects.end())
        return refuse("no area_effect_objects record in cards.json (the file lists " +
                      std::to_string(s_.ctx.area_effect_objects.size()) + ")");
      const RawAreaEffect& area = it->second;
      auto converted =
          t == UnitUseTag::DeployAreaEffect
              ? convert_deploy_area_effect(area, r.unit_name, s_.buffs, s_.ctx)
          : t == UnitUseTag::SpawnAreaEffect ? convert_spawn_area_effect(area, s_.buffs, s_.ctx)
          : t == UnitUseTag::IdleArea        ? convert_idle_area_effect(area, s_.buffs, s_.ctx)
                                             : convert_area_effect(area, s_.buffs, s_.ctx);
      if (!converted) return refuse(converted.error());
      object = SpellDef{std::move(converted->shape), SpellPlacement::Anywhere{}};
      refs = std::move(converted->refs);
    }
    object_field(r, t) = std::move(object);
    // The references keep this entry's depth, without one added, because the object belongs to the
    // row itself and is not a level below it.
    insert_at_depth(std::move(refs), w.row, w.depth);
  }

  // A bottle is no row of its own: the summoning spell becomes a fuse around the bottle's area.
  void attach_bottle(const Work& w, const Bottle& bottle) {
    auto refuse = [&](std::string_view reason) {
      s_.refuse(w.row, "summon " + w.name + ": " + std::string(reason));
    };
    auto it = s_.ctx.area_effect_objects.find(bottle.area);
    if (it == s_.ctx.area_effect_objects.end())
      return refuse(bottle.area + " has no area_effect_objects record");
    auto converted = convert_area_effect(it->second, s_.buffs, s_.ctx);
    if (!converted) return refuse(converted.error());
    CardDef& r = s_.db.row_mut(w.row);
    // Only the shape is replaced, so the spell keeps its other fields. The fuse takes its time
    // from the bottle and the area as the shape it wraps.
    if (r.spell) r.spell->shape = SpellShape::Fuse{bottle.fuse_ms, std::move(converted->shape)};
  }

  // Refusals are remembered as well as rows, so a second row that names a bad unit gets the same
  // text without another load. The key is the name alone: load_unit runs for the first use of a
  // name, while use_outcome runs for every use.
  Outcome resolve(const Work& w) {
    if (auto it = memo_.find(w.name); it != memo_.end()) return it->second;
    Outcome o = load_unit(w);
    memo_.emplace(w.name, o);
    return o;
  }

  // Gives the row for a unit name, pushing a new one if needed. Everything that can refuse the
  // unit stands before the push, so a refused unit adds no row, though buffs met during conversion
  // may already be in the table.
  Outcome load_unit(const Work& w) {
    const std::string& name = w.name;
    const std::string units_name = "units." + name;
    bool renamed = false;
    // A name shared with a card has three endings: a spell or a summon-only row is a collision, a
    // card whose own unit has this name lends its row, and any other card leaves the name taken,
    // so the unit is stored as "units." plus its name.
    if (auto c = s_.db.index(name)) {
      const CardDef& card = s_.db.row(*c);
      if (card.spell || card.summon_only)
        return "spawned unit " + name + " collides with a card name";
      if (card.unit_name == name) {
        if (card.spawn_pathfind)
          return "spawned unit " + name +
                 " is a card that travels underground; only a played one is simulated";
        return *c;
      }
      renamed = true;
    }
    auto it = s_.ctx.units.find(name);
    if (it == s_.ctx.units.end()) return "spawned unit " + name + " has no units record";
    if (!it->second.is_object()) return units_name + " is not an object";

    json::Value tree = it->second.clone();
    const json::Value* source = tree.get("source_table");
    const bool building = source && source->as_string() == "buildings";
    // The record is read as a card row, so it is given a kind drawn from its source table and,
    // when it has no count, a count of 1. The edits go to the clone and leave the table as it was.
    tree.insert("kind", building ? "building" : "troop");
    if (!tree.get("count")) tree.insert("count", 1);
    auto raw = read_card(std::move(tree));
    if (!raw) return units_name + ": " + raw.error();
    if (raw->spawn_pathfind && (raw->spawn_pathfind->morph || raw->spawn_pathfind->speed))
      return units_name + " travels underground; only a played card is simulated doing that";
    // Copied now because the raw card is moved into convert just below. It is stored only once the
    // unit has a row number.
    std::vector<std::string> ignore = raw->ignore_buffs.value_or(std::vector<std::string>{});

    auto converted = convert(std::move(raw).value(), s_.buffs, s_.ctx);
    if (!converted) return units_name + ": " + converted.error();
    CardDef def = std::move(converted->def);

    // A buff index beyond the table, or a buff without a second key, passes; the first other one
    // refuses the unit.
    for (std::uint16_t b : def.hung_buffs()) {
      if (b >= s_.buffs.size() || !s_.buffs.second_key(b)) continue;
      return units_name + " hangs buff " + s_.buffs.joined_names(b) +
             ", whose carrier releases a unit when it dies; a spawned unit's buff death spawn "
             "is not simulated";
    }

    // Collects the references left for the worklist. Projectile areas, and death projectiles that
    // put nothing down, are attached to the definition at once and do not appear here.
    NamedRefs children;
    for (auto& [use, ref] : converted->refs) {
      if (use.tag == UnitUseTag::DeathProjectile) {
        auto p = s_.ctx.projectiles.find(ref);
        if (p == s_.ctx.projectiles.end())
          return units_name + ": its death projectile " + ref + " has no projectiles record";
        auto read = read_spell_projectile(p->second.clone());
        if (!read) return units_name + ": death projectile " + ref + ": " + read.error();
        auto shot = convert_death_projectile(*read, s_.buffs);
        if (!shot) return units_name + ": death projectile " + ref + ": " + shot.error();
        // A projectile that puts units down is attached by the worklist, as this unit's own.
        if (!shot->refs.empty()) {
          // The units such a projectile puts down must be written into this unit's row, which has
          // no number until the push, so the whole reference is left to attach.
          children.emplace_back(use, std::move(ref));
          continue;
        }
        if (def.spell || def.death_area_effect || def.deploy_projectile || def.death_projectile ||
            def.deploy_area_effect || def.spawn_area_effect || def.projectile_area)
          return units_name + ": death projectile " + ref +
                 ": the unit already carries a spell, an area or a projectile, and one spell "
                 "object names one";
        def.death_projectile = std::move(shot->spell);
      } else if (use.tag == UnitUseTag::ProjectileArea) {
        auto a = s_.ctx.area_effect_objects.find(ref);
        if (a == s_.ctx.area_effect_objects.end())
          return units_name + ": its projectile area " + ref + " has no area_effect_objects record";
        auto area = convert_area_effect(a->second, s_.buffs, s_.ctx);
        if (!area) return units_name + ": projectile area " + ref + ": " + area.error();
        def.projectile_area = SpellDef{std::move(area->shape), SpellPlacement::Anywhere{}};
      } else {
        children.emplace_back(use, std::move(ref));
      }
    }

    // A child other than a death spawn counts as the rider leaving something behind. Judging it
    // here refuses an unfit rider before it gets a row.
    if (w.use.tag == UnitUseTag::Attach) {
      const bool leaves_other = std::any_of(children.begin(), children.end(), [](const auto& c) {
        return c.first.tag != UnitUseTag::DeathSpawn;
      });
      if (auto rider = rider_shape(def, leaves_other, name); !rider) return rider.error();
    }
    if (w.use.tag == UnitUseTag::Transform) {
      if (const char* label = transform_refusal(def, children))
        return units_name + ": a transformation into a row with " + label + " is not simulated";
    }
    // Depth 3 is the last at which a unit may have children, and they are queued at depth 4. A
    // unit at depth 4 with children is refused as "5 levels below a card"; one without children
    // still loads.
    if (!children.empty() && w.depth > DEPTH_FOLLOWED - 1)
      return units_name + " itself spawns units (" + children.front().second + ") " +
             std::to_string(w.depth + 1) + " levels below a card, deeper than the " +
             std::to_string(DEPTH_FOLLOWED) + " this loader follows";
    // From here the definition is fitted to the use that loaded it: a guard unit loses its dash,
    // and a unit released by a death projectile gets speed 0.
    if (w.use.tag == UnitUseTag::GuardUnit) def.dash.reset();
    if (w.use.tag == UnitUseTag::DeathProjectileRelease) def.speed = 0;
    // A transformation is the one use in which a troop may have a lifetime.
    if (def.kind == CardKind::Troop && def.lifetime_ms && w.use.tag != UnitUseTag::Transform)
      return units_name + " is a troop with a LifeTime; not simulated";
    if (!s_.db.rarity_of(def))
      return units_name + ": rarity " + def.rarity + " not in rarities.csv";
    def.summon_only = true;
    if (renamed) def.name = units_name;

    // The push assigns the row number, so what refers to the row by number, the ignore list and
    // the children, has to come after it.
    auto pushed = s_.db.push(std::move(def));
    if (!pushed) return pushed.error();
    const std::uint16_t u = *pushed;
    if (!ignore.empty()) s_.ignore_lists.push_back({u, std::move(ignore)});
    const std::uint8_t below = fixed::add<std::uint8_t>(w.depth, 1);
    // Objects are queued ahead of units, so the row's carried objects are in place when its unit
    // numbers are written. The back of the queue is the right place, since nothing queued already
    // is deeper than `below`.
    for (auto& [use, ref] : table_needs_first(std::move(children)))
      queue_.push_back({std::move(ref), use, u, below});
    return u;
  }

  // Judges whether the resolved unit suits this particular use, then writes its number into the
  // row that asked. A refusal falls on the asking row alone, so another row may still use the same
  // unit.
  void use_outcome(const Work& w, const Outcome& o) {
    if (const auto* text = std::get_if<std::string>(&o)) return s_.refuse(w.row, *text);
    const std::uint16_t u = std::get<std::uint16_t>(o);
    const CardDef& unit = s_.db.row(u);
    const std::string units_name = "units." + w.name;
    switch (w.use.tag) {
      case UnitUseTag::Attach: {
        // The rider is judged again because its row may be a card's own or may have been loaded
        // for another use, neither of which passed the check in load_unit. The references now come
        // from the catalogue, as the list of children is gone.
        const auto refs = s_.db.unit_refs(u);
        bool leaves_other = std::any_of(refs.begin(), refs.end(), [](const UnitRef& r) {
          return r.kind.tag != UnitRefTag::DeathSpawn;
        });
        // Objects already attached sit in the row's fields, so they are looked at as well as its
        // references.
        if (!leaves_other)
          leaves_other = unit.death_area_effect || unit.death_projectile || unit.spawn_area_effect;
        if (auto rider = rider_shape(unit, leaves_other, w.name); !rider)
          return s_.refuse(w.row, rider.error());
        break;
      }
      case UnitUseTag::LaneSwitchBomb:
        if (!is_death_bomb(unit))
          return s_.refuse(w.row, units_name +
                                      ": a lane switch's drop that is not a death bomb is not "
                                      "simulated");
        break;
      case UnitUseTag::Morph:
        if (unit.kind != CardKind::Building || is_death_bomb(unit))
          return s_.refuse(w.row, units_name +
                                      ": an underground morph into anything but a building with "
                                      "hitpoints is not simulated");
        break;
      case UnitUseTag::Transform:
        // A row that is not summon_only is a card's own row, which load_unit lends when the card's
        // unit has the same name.
        if (!unit.summon_only)
          return s_.refuse(w.row,
                           units_name + ": a transformation into a playable card is not simulated");
        break;
      case UnitUseTag::DeploySpawn: {
        // The payload is the entry's index within its row's area, so row and index together pick
        // the entry. The unit must be a card whose deploy area, by the card table, is the very
        // area this entry makes. The missing-entry test comes first so that the end iterator is
        // not dereferenced.
        auto entry = std::find_if(
            deploy_spawns_.begin(), deploy_spawns_.end(),
            [&](const DeploySpawnEntry& e) { return e.row == w.row && e.index == w.use.payload; });
        auto area = s_.deploy_areas.find(unit.name);
        if (entry == deploy_spawns_.end() || unit.summon_only || area == s_.deploy_areas.end() ||
            area->second != entry->area)
          return s_.refuse(w.row, units_name +
                                      ": a deploy spawn area's entry whose unit is not a card "
                                      "deploying through the area the entry makes is not "
                                      "simulated");
        break;
      }
      default:
        break;
    }
    write_unit(w, u);
  }

  void write_unit(const Work& w, std::uint16_t u) {
    CardDef& r = s_.db.row_mut(w.row);
    // A missing block here is not bad card data: the reference was made from that block, so its
    // absence means the loader contradicts itself, and require is used in place of a row refusal.
    auto need = [](bool present) { require(present, "a resolved unit's block is missing"); };
    const std::uint16_t k = w.use.payload;
    switch (w.use.tag) {
      case UnitUseTag::Spell: {
        need(r.spell.has_value());
        // Both the slot and the spawn inside it may be absent, in which case nothing is written.
        // released_from sees through strikes, so the number lands in the shape that they deliver.
        if (auto* spawn = spawn_of(released_from(&r.spell->shape)); spawn && *spawn)
          (*spawn)->unit = u;
        break;
      }
      case UnitUseTag::Spawner:
        need(r.spawner.has_value());
        r.spawner->unit = u;
        break;
      case UnitUseTag::DeathSpawn:
        need(r.death_spawn.has_value());
        r.death_spawn->unit = u;
        break;
      case UnitUseTag::SecondSummon:
        need(r.formation.second_summon.has_value());
        r.formation.second_summon->unit = u;
        break;
      case UnitUseTag::DeathProjectileRelease: {
        need(r.death_projectile.has_value());
        // The death projectile was attached before this entry was queued, because its references
        // enter the queue only at the end of attach.
        auto* p = r.death_projectile->shape.get_if<SpellShape::Projectile>();
        if (p && p->spawn) p->spawn->unit = u;
        break;
      }
      case UnitUseTag::SpellSummon: {
        need(r.spell.has_value());
        if (auto* s = r.spell->shape.get_if<SpellShape::Summon>()) s->unit = u;
        break;
      }
      case UnitUseTag::LifeState:
        need(r.life_state.has_value());
        r.life_state->unit = u;
        break;
      case UnitUseTag::Morph:
        need(r.spawn_pathfind.has_value());
        r.spawn_pathfind->morph = u;
        break;
      case UnitUseTag::Attach:
        need(r.attach.has_value());
        r.attach->unit = u;
        break;
      case UnitUseTag::GuardUnit:
        need(r.ability.has_value());
        // An ability with another effect is left untouched; the same holds for the lane switch and
        // the soul summon below.
        if (auto* g = r.ability->effect.get_if<AbilityEffect::Guard>()) g->def.unit = u;
        break;
      case UnitUseTag::LaneSwitchBomb:
        need(r.ability.has_value());
        if (auto* l = r.ability->effect.get_if<AbilityEffect::LaneSwitch>()) l->def.bomb = u;
        // Marks the bomb's own row, not the row that drops it, so every other use of that row sees
        // the mark too.
        s_.db.row_mut(u).dropped_by_ability = true;
        break;
      case UnitUseTag::SoulUnit:
        need(r.ability.has_value());
        if (auto* l = r.ability->effect.get_if<AbilityEffect::SoulSummon>()) l->def.unit = u;
        break;
      case UnitUseTag::SummonMember:
        // The payload is the member's position in summon_members, and the bound is required before
        // indexing.
        need(r.summon_members && k < r.summon_members->size());
        (*r.summon_members)[k].unit = u;
        break;
      // The number goes into the buff table, with the payload as buff index, so all rows that hang
      // this buff share the unit.
      case UnitUseTag::BuffDeathSpawn:
        if (k < s_.buffs.size() && s_.buffs.row(k).death_spawn)
          s_.buffs.row_mut(k).death_spawn->unit = u;
        break;
      case UnitUseTag::Transform:
        need(r.transform_at_hp.has_value());
        r.transform_at_hp->unit = u;
        break;
      case UnitUseTag::Scheduled:
        // The payload gives a place in a schedule but not which object owns it, so the first
        // schedule with place k still unset takes the unit. If the spell and the death area both
        // have a place 0, the first entry fills the spell's and the second, finding it taken,
        // fills the death area's. The inner break leaves only this loop.
        for (auto* object : {&r.spell, &r.death_area_effect, &r.projectile_area}) {
          if (!*object) continue;
          auto schedule = (*object)->shape.schedule_mut();
          if (k < schedule.size() && schedule[k].unit == NO_ROW) {
            schedule[k].unit = u;
            break;
          }
        }
        break;
      case UnitUseTag::DeploySpawn:
        if (r.deploy_spawn_area) {
          auto schedule = r.deploy_spawn_area->shape.schedule_mut();
          // Only one object can own this schedule, so the payload alone finds the place and no
          // test for an unset unit is needed.
          if (k < schedule.size()) schedule[k].unit = u;
        }
        break;
      default:
        // Object tags go to attach and variant forms are set aside in run, so neither reaches this
        // switch.
        fault("a worklist entry of a kind that never enters it");
    }
  }

  LoadState& s_;
  std::deque<Work> queue_;
  std::map<std::string, Outcome, std::less<>> memo_;
  // Filled by attach when a deploy spawn area is handled and read by use_outcome for its units,
  // whose references are queued only after the entries are stored.
  std::vector<DeploySpawnEntry> deploy_spawns_;
};

}  // namespace

// Uses up s.pending and leaves it empty. Nothing is returned: new rows go into the catalogue, and
// a refusal is recorded in the state against the row that asked.
void load_referenced_units(LoadState& s) { Worklist(s).run(); }

}  // namespace skirmosim::card
