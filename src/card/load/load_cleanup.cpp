// After the worklist: tethered pairs, death bombs, refusals spread to the rows that depend on a
// refused row, refused rows taken out of the index, and the variant cards. No row is created or
// renumbered here.

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "card/load/load_catalogue_steps.hpp"
#include "core/fixed.hpp"

namespace skirmosim::card {

namespace {

// One row may be reachable under several names, so the search goes by row number and drops each
// name that leads to it. The row itself stays, and row numbers stored elsewhere keep their
// meaning.
void erase_names_of(CardDb& db, std::uint16_t r) {
  std::erase_if(db.names, [r](const auto& entry) { return entry.second == r; });
}

}  // namespace

// The texts carry their article because the callers set them into a longer reason, as in "a second
// summon names a unit that never resolved".
std::string_view unit_ref_label(UnitRefTag tag) {
  switch (tag) {
    case UnitRefTag::SpellSpawn:
      return "a spell release";
    case UnitRefTag::Spawner:
      return "a periodic spawner";
    case UnitRefTag::DeathSpawn:
      return "a death spawn";
    case UnitRefTag::SecondSummon:
      return "a second summon";
    case UnitRefTag::DeathProjectileSpawn:
      return "a death projectile";
    case UnitRefTag::SpellSummon:
      return "a spell summon";
    case UnitRefTag::LifeState:
      return "a life-state controller";
    case UnitRefTag::Morph:
      return "an underground morph";
    case UnitRefTag::Attach:
      return "an attached rider";
    case UnitRefTag::SummonMember:
      return "a summon member";
    case UnitRefTag::VariantForm:
      return "a variant form";
    case UnitRefTag::BuffDeathSpawn:
      return "a buff's death spawn";
    case UnitRefTag::Transform:
      return "a transformation";
    case UnitRefTag::Scheduled:
      return "a scheduled spawn";
    case UnitRefTag::Ability:
      return "a hero ability's unit";
    case UnitRefTag::EvoForm:
      return "an evolved form's unit";
    case UnitRefTag::DeploySpawn:
      return "a deploy spawn area's unit";
  }
  // There is no default label, so a value outside the listed tags falls out of the switch and ends
  // here instead of giving an empty text.
  fault("unit reference kind out of range");
}

// Works on rows with both a tether ability and a second summon. With the monster in row 4 and its
// second summon in row 9, the tether gets unit 9 and monster 4, and row 9 receives the same
// ability.
void pair_tethers(CardDb& db) {
  for (std::size_t i = 0; i < db.rows.size(); ++i) {
    CardDef& d = db.rows[i];
    if (!d.ability || !d.formation.second_summon) continue;
    auto* tether = d.ability->effect.get_if<AbilityEffect::Tether>();
    const std::uint16_t partner = d.formation.second_summon->unit;
    // Without a resolved partner there is no row to point at or to copy the ability to.
    if (!tether || partner == NO_ROW) continue;
    tether->def.unit = partner;
    tether->def.monster = static_cast<std::uint16_t>(i);
    // The copy is made after both row numbers are written, so the two rows hold the same pair.
    AbilityDef copy = *d.ability;
    db.row_mut(partner).ability = std::move(copy);
  }
}

// Looks at the user of the bomb, not at the bomb: the row that releases one in a way other than a
// death spawn is refused, while the bomb's own row stays usable for others.
void refuse_death_bombs(const CardDb& db, Refusals& refused) {
  for (std::size_t i = 0; i < db.rows.size(); ++i) {
    const auto r = static_cast<std::uint16_t>(i);
    const CardDef& d = db.rows[i];
    const auto* lane = d.ability ? d.ability->effect.get_if<AbilityEffect::LaneSwitch>() : nullptr;
    for (const UnitRef& ref : db.unit_refs(r)) {
      // Death spawns are the permitted use. A reference without a row behind it cannot be looked
      // up here; spread_refusals deals with the unresolved ones.
      if (ref.kind.tag == UnitRefTag::DeathSpawn || ref.unit >= db.rows.size()) continue;
      // A lane switch drops its bomb where the hero leaves the lane.
      if (lane && ref.kind.tag == UnitRefTag::Ability && ref.unit == lane->def.bomb) continue;
      const CardDef& u = db.rows[ref.unit];
      if (!is_death_bomb(u)) continue;
      refused.push_back({r, u.name + " is a death bomb, which only a death spawn releases; " +
                                std::string(unit_ref_label(ref.kind.tag)) + " cannot"});
      // One reason is enough to refuse the row, so its other references are not examined.
      break;
    }
  }
}

// Appends to the same list it reads, giving each newly refused row one entry. The rows refused on
// entry are the seeds, and a reference that never resolved refuses its row as well.
void spread_refusals(const CardDb& db, Refusals& refused) {
  std::set<std::uint16_t> out;
  std::map<std::uint16_t, std::size_t> first_reason;  // row -> its first entry in `refused`
  for (std::size_t i = 0; i < refused.size(); ++i) {
    out.insert(refused[i].row);
    // emplace keeps the entry already there, so a row refused several times is quoted with its
    // earliest reason.
    first_reason.emplace(refused[i].row, i);
  }
  // A row may depend on one further down the table, hence the repeated passes. If row 2 puts down
  // 5 and 5 puts down a refused 8, the first pass refuses 5, the second 2, and the third finds
  // nothing and ends the loop. Each growing pass adds a row to `out`, so the loop must end.
  for (bool grew = true; grew;) {
    grew = false;
    for (std::size_t i = 0; i < db.rows.size(); ++i) {
      const auto r = static_cast<std::uint16_t>(i);
      if (out.contains(r)) continue;
      for (const UnitRef& ref : db.unit_refs(r)) {
        // A variant card's options are judged separately by load_variants, with reasons of its
        // own.
        if (ref.kind.tag == UnitRefTag::VariantForm) continue;
        std::string reason;
        if (ref.unit == NO_ROW) {
          reason = std::string(unit_ref_label(ref.kind.tag)) + " names a unit that never resolved";
        } else if (out.contains(ref.unit)) {
          // The quoted reason may itself be a quoted one, so the text shows the whole chain down
          // to the row that was refused first.
          reason = "units." + db.row(ref.unit).unit_name + ": " +
                   refused[first_reason.at(ref.unit)].reason;
        } else {
          continue;
        }
        // The size before the push is the index the new entry will get, so this line has to come
        // before the push.
        first_reason.emplace(r, refused.size());
        refused.push_back({r, std::move(reason)});
        out.insert(r);
        grew = true;
        break;
      }
    }
  }
}

// The rows stay in place, so their names can still be read for the skipped list after the index
// has lost them. A card with two refusals gets two skipped entries, one a reason.
void take_out_refused(CardDb& db, const Refusals& refused) {
  for (const Refusal& f : refused) {
    db.clear_unit_refs(f.row);
    erase_names_of(db, f.row);
    const CardDef& d = db.row(f.row);
    if (!d.summon_only) db.skipped_cards.emplace_back(d.name, f.reason);
  }
}

// Runs in two passes: the first turns option names into row numbers, the second compares each
// fully resolved variant card with its forms. Refusals are collected and applied at the end.
void load_variants(CardDb& db, const std::vector<PendingRef>& variant_refs) {
  Refusals refusals;
  std::set<std::uint16_t> refused;
  auto refuse = [&](std::uint16_t v, std::string reason) {
    refusals.push_back({v, std::move(reason)});
    refused.insert(v);
  };

  for (const PendingRef& ref : variant_refs) {
    const std::uint16_t v = ref.row;
    // A row whose name no longer leads back to it was taken out earlier, so its options need no
    // resolving.
    if (refused.contains(v) || db.index(db.row(v).name) != v) continue;
    const std::string k = std::to_string(ref.use.payload);
    const std::optional<std::uint16_t> o = db.index(ref.name);
    // The index may also find a row by a name other than its card name; an option has to name the
    // card itself.
    if (!o || db.row(*o).name != ref.name) {
      refuse(v, "variant option " + k + " " + ref.name + " is not a loadable card");
      continue;
    }
    const CardDef& form = db.row(*o);
    if (form.spell || form.summon_only) {
      refuse(v, "variant option " + k + " " + ref.name + " is not a troop or building card");
      continue;
    }
    CardDef& card = db.row_mut(v);
    if (!card.spell) continue;
    if (auto* variant = card.spell->shape.get_if<SpellShape::Variant>()) {
      require(ref.use.payload < variant->options.size(), "variant option index out of range");
      variant->options[ref.use.payload].card = *o;
    }
  }

  for (std::size_t i = 0; i < db.rows.size(); ++i) {
    const auto v = static_cast<std::uint16_t>(i);
    const CardDef& card = db.rows[i];
    const auto* variant = card.spell ? card.spell->shape.get_if<SpellShape::Variant>() : nullptr;
    if (!variant || refused.contains(v)) continue;
    const auto& options = variant->options;
    // An option still without a row leaves nothing to compare, so the card is passed over before
    // the lookups below.
    if (std::any_of(options.begin(), options.end(),
                    [](const VariantOption& o) { return o.card == NO_ROW; }))
      continue;
    require(!options.empty(), "a variant card without options");
    const CardDef& first = db.row(options[0].card);
    bool same_kind = true;
    for (const VariantOption& o : options)
      same_kind = same_kind && db.row(o.card).kind == first.kind;
    if (!same_kind) {
      refuse(v, "variant forms of different kinds are not simulated");
      continue;
    }
    std::string reason;
    for (const VariantOption& o : options) {
      const CardDef& form = db.row(o.card);
      // Triggers are in thousandths of an elixir: a form that costs 3 needs a trigger of 3000.
      if (o.trigger_milli != fixed::mul<std::int32_t>(form.elixir, 1000)) {
        reason = "a variant trigger " + std::to_string(o.trigger_milli) + " that is not its form " +
                 form.name + "'s cost is not simulated";
        break;
      }
    }
    // The variant card's own cost has to equal that of its first option, and is tested only when
    // the triggers have passed.
    if (reason.empty() && card.elixir != first.elixir)
      reason = "a variant card of " + std::to_string(card.elixir) +
               " elixir whose first form costs " + std::to_string(first.elixir) +
               " is not simulated";
    if (!reason.empty()) refuse(v, std::move(reason));
  }

  // Both passes skip rows already refused, so each row appears here once and gets one skipped
  // entry.
  for (const Refusal& f : refusals) {
    db.clear_unit_refs(f.row);
    erase_names_of(db, f.row);
    db.skipped_cards.emplace_back(db.row(f.row).name, f.reason);
  }
}

}  // namespace skirmosim::card
