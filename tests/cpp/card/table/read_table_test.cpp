/*
 * Reads whole card tables and checks that the text route and the tree route agree. A small made-up
 * table goes first, mixing object and array forms of the records, with single members picked out
 * to show where each value lands. Some rows stay JSON trees after this first reading, and the test
 * then turns copies of them into records, the second step that users of the table have to take.
 * The embedded table goes last and is compared as a whole, with no values pinned.
 */
#include <gtest/gtest.h>

#include <string>

#include "../../read_support.hpp"
#include "card/table/read_card.hpp"
#include "core/embedded.hpp"

namespace read_table_test {

namespace {

using namespace skirmosim;
using namespace skirmosim::card;

// A small table touching every record of the card-table readers, members in no set order.
constexpr std::string_view SMALL_TABLE = R"json({
  "version": "small.1",
  "provenance": {"built": [1, 2, {"deep": [[[]]]}]},
  "rarities": {"Rare": [14, 2, [100, 110]], "Common": {"level_count": 16, "relative_level": 0,
               "multiplier_percent_by_level": [100, 110, 121], "unused_tail": null}},
  "towers": [{"name": "KingTower", "kind": "building", "hitpoints": 2400,
              "no_deploy_size_tiles": [18, 16], "projectile": {"speed": 1000}, "tower": true}],
  "cards": [
    {"name": "Witch", "kind": "troop", "elixir": 5, "rarity": "Epic",
     "spawner": {"character": "Skeleton", "number": 4, "start_time_ms": 1000,
                 "pause_time_ms": 7000, "radius_milli": 2000},
     "level_scaling": {"multiplier_percent_by_level": [100], "base_level": 1,
                       "reading": "object_rarity_local_1"},
     "death_spawn": ["Golemite", 2, 1500], "summon_members": [["A", 0, -1000], {"character": "B"}],
     "interval_spawner": {"start_counter_at_ms": 1950, "pause_tags": ["NO_SUMMON"]},
     "life_state_spawner": [1000, 2200, "SpearGoblin_Dummy", 1, 1200, 20, "DefaultCharacterTargets"],
     "transform_at_hp": {"pct": 50, "into": "BrokenCannon", "group_delays_ms": [0, 100], "at": 1},
     "mana": {"collect_amount": 1, "generate_time_ms": 13000},
     "enchant_friends": {"collect": {"max_targets": 2, "action": "x"}, "projectile": [600],
                         "enchant": {"attack_amount": 3, "multipliers": [["VoltWizard", 500]]},
                         "excluded_units": ["PhoenixEgg"], "classes": ["ActionGiantBufferBuff"]},
     "attack_select": [1600, true, 123, 1, 0],
     "special": {"range_milli": 7000, "projectile": {"name": "FishermanProjectile", "radius": 500,
                 "target_buff": {"name": "Hook", "speed_multiplier_raw": -100}}},
     "variable_damage": {"damage2": 47, "damage3": 165, "time1_ms": 2000, "time2_ms": 2000},
     "buff_on_damage": {"buff": ["ZapFreeze", -100, -100], "time_ms": 500},
     "parry": {"root_delays_ms": [0, 0], "stun": {"name": "ronin_stun"}, "stun_time_ms": 500},
     "reflected_attack": [75, 38, 2000, {"name": "ZapFreeze"}, 500],
     "idle_buff": {"buff_name": "Shield", "time_ms": 50,
                   "area": {"interval_ms": 50, "area": "ShieldAEO"},
                   "action_graph": {"roots": {"B": "b", "A": "a"}, "mechanic": false}},
     "idle_invisibility": {"buff": "Invisibility", "time_ms": 2000, "starts_hidden": false},
     "dash": {"damage": 152, "speed": null}, "jump": [4000, 160], "charge": {"damage_special": 306},
     "ramp": {"grace_ms": 300, "levels": [{"at": 3, "until": 5, "buff": {"name": "L1"}},
                                          [6, null, null]]},
     "combo": {"sequence": [0, 1, 2], "stages": [{"damage": 55}, [55], [165, 1800, true]]},
     "ignore_targets_with_buff": {"name": "Marked"}, "ignore_buffs": ["Freeze"],
     "card_table_kind": "building", "ability": {"name": "Kept", "mana_cost": 1,
       "cast_ms": 0, "trigger_delay_ms": 0, "keep_current_target": false, "effect": {"kind": "x"}},
     "summon_resolution": {"source": "units", "characters": ["Skeleton"]},
     "deploy_projectile": {"damage": 100}, "damage_source": "skipped"},
    {"name": "Freeze", "kind": "spell", "elixir": 4,
     "spell": {"radius_milli": 3000, "first_projectile": null, "pushback_milli": null,
               "area_effect_object": {"name": "Freeze", "life_duration_ms": 4000,
                 "buff": {"name": "Freeze", "speed_multiplier_raw": -100,
                          "death_spawn": {"character": "Ice", "count": 1}},
                 "schedule": {"root": "G", "entries": [{"delay_ms": 0, "class": "ActionSpawn",
                   "x": {"form": "nearer_wall_mirror", "offset_milli": 2500},
                   "y": ["team_y_direction", 0], "unread": ["columns IsDeathSpawn"]}]},
                 "strike_area": {"kind": "laser_ball", "filter": {"name": "F", "tags": []},
                   "tiers": [{"buff": {"name": "T3"}, "time_ms": 100}],
                   "air_to_ground": [50, 2000]},
                 "clone": true, "clone_action": {"on_cloned": ["BuffType", "Clone",
                   {"name": "Clone", "clone": true}, 500], "card_data_for_stats": "Clone"},
                 "projectile": {"name": "Kept"}},
               "summon": {"character": "RageBottle", "count": 1, "source": "x"},
               "variant": {"options": [[6000, 1200, "Mounted"], {"card": "Normal"}],
                           "use_projected_time_summon": true}}}
  ],
  "units": {"Skeleton": {"name": "Skeleton", "hitpoints": 32, "source_table": "characters"}, "Nothing": null},
  "area_effect_objects": {"Zap": ["Zap", 1], "Freeze": {"name": "Freeze", "on_hit": {}}},
  "projectiles": {"LogProjectile": {"spawn_projectile": {"name": "LogRoll"}}},
  "globals": {"MIRROR_LEVEL_OFFSET": 1, "CLONE_DISTANCE_Y": {"value": 500}},
  "evolutions": [{"name": "Knight_EV1", "form_of": "Knight"}, null],
  "hero_forms": [{"name": "Giant_hero"}],
  "buffs": {"Rage": {"speed_multiplier_raw": 135}},
  "not_in_use_skipped": [[[[]]]]
})json";

TEST(ReadCardTable, ASmallTableReadsTheSameFromTextAndTree) {
  // Any change to the table above has to keep the members checked below, since they are found by
  // their index or key.
  RawCardsFile f = read_support::both<RawCardsFile>(SMALL_TABLE);
  EXPECT_EQ(f.version, "small.1");
  ASSERT_EQ(f.cards.size(), 2u);
  const RawCard& witch = f.cards[0];
  EXPECT_EQ(witch.spawner->number, 4);
  // The table writes "radius" here, which lands in radius_milli.
  EXPECT_EQ(witch.special->projectile->radius_milli, 500);
  EXPECT_EQ(witch.special->projectile->target_buff->speed_multiplier_raw, -100);
  // The row writes the speed as null, and the member can still be asked about that after reading.
  EXPECT_TRUE(witch.dash->speed.null());
  // This is a member of its own: the row's kind is "troop", and reading one must not overwrite the
  // other.
  EXPECT_EQ(witch.card_table_kind, CardKind::Building);
  EXPECT_EQ(witch.ability->name, "Kept");
  EXPECT_EQ(witch.ability->effect.kind, "x");
  // The third stage is the array [165, 1800, true], so its second place is the pushback. The first
  // stage in the same list is an object, which shows that one list may mix both forms.
  EXPECT_EQ(witch.combo->stages[2].pushback_milli, 1800);
  const RawAreaEffect& freeze = *f.cards[1].spell->area_effect_object;
  EXPECT_EQ(freeze.buff->death_spawn->character, "Ice");
  // The y entry is an array and the x entry an object, and both are read as the same kind of
  // record, with the form in first place.
  EXPECT_EQ(freeze.schedule->entries[0].y->form, "team_y_direction");
  // The buff is the third place of the on_cloned array and is itself an object, so a positional
  // record can hold a named one.
  EXPECT_EQ(freeze.clone_action->on_cloned->buff->clone, true);
  EXPECT_EQ(f.cards[1].spell->variant->options[1].card, "Normal");
  // Rare is written first in the table, yet Common comes first here: iteration follows the keys
  // and not the order in the file.
  EXPECT_EQ(f.rarities.begin()->first, "Common");
  // An area effect may be an array too: in ["Zap", 1] the second place is the life duration.
  EXPECT_EQ(f.area_effect_objects.at("Zap").life_duration_ms, 1);
  // A null row is kept under its key and not dropped, so whoever reads the units later must expect
  // one. The same holds for a null in the evolutions list, where it also keeps the indexes of
  // later rows in place.
  EXPECT_TRUE(f.units.at("Nothing").is_null());
  EXPECT_TRUE(f.evolutions[1].is_null());

  // Rows kept as trees read later as records.
  auto skeleton = f.units.at("Skeleton").clone();
  // The unit row has no kind, so one is added to the copy before it is read as a card. Working on
  // a clone leaves the table itself unchanged.
  skeleton.insert("kind", json::Value("troop"));
  auto row = read_card(std::move(skeleton));
  ASSERT_TRUE(row.ok()) << row.error();
  EXPECT_EQ(row->hitpoints, 32);
  // Projectile rows are kept raw as well and go through the reader for spell projectiles, which
  // follows the spawned projectile inside.
  auto log = read_spell_projectile(f.projectiles.at("LogProjectile").clone());
  ASSERT_TRUE(log.ok()) << log.error();
  EXPECT_EQ((*log->spawn_projectile)->name, "LogRoll");
  // Level scaling is a raw value even inside a card that has been read as a record, so it needs
  // its own reading before base_level can be used.
  auto ls = read_level_scaling(witch.level_scaling->clone());
  ASSERT_TRUE(ls.ok()) << ls.error();
  EXPECT_EQ(ls->base_level, 1);
}

TEST(ReadCardTable, TheShippedTableReads) {
  // The first reading goes straight from the text, the second below through a parsed tree.
  auto f = read_cards_file(embedded::cards_json());
  ASSERT_TRUE(f.ok()) << f.error();
  // Two empty tables would be equal as well, so these checks keep the comparison at the end from
  // passing on nothing.
  EXPECT_FALSE(f->cards.empty());
  EXPECT_FALSE(f->towers.empty());
  auto tree = json::parse(embedded::cards_json());
  ASSERT_TRUE(tree.ok());
  // The parsed tree is moved into the reader and must not be used after this line.
  auto g = json::from_tree<RawCardsFile>(std::move(tree).value());
  ASSERT_TRUE(g.ok()) << g.error();
  // Compares the complete tables. A failure says only that they differ, without printing the
  // records, so the differing row has to be searched for.
  EXPECT_TRUE(*f == *g);
}

}  // namespace

}  // namespace read_table_test
