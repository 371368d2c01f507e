// Nudging one member of one record at a time: every member the hash feeds changes it, the
// members it leaves out do not, and `legacy` leaves out exactly what a format-3 snapshot lacked.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "hash_fixture.hpp"
#include "state/snapshot/state_hash.hpp"

namespace state_hash_nudge_test {

namespace {

using namespace hash_test;

// A battle with one element in every list, so that a nudge changes a member of a present record.
BattleState rich() {
  // Starts with the laws on, because some members are fed only under their law, and a nudge of
  // them would otherwise seem to do nothing.
  BattleState s = bare_state(all_laws_on());
  s.tick = 10;
  // Blue holds a Mirror and Red does not, so the same change to last_played has to count for one
  // side and not for the other.
  s.players[0].hand = {MIRROR, PLAIN};
  s.players[0].evo = {EvoCounter{PLAIN, LOADED, 1, 1}};
  s.players[1].hand = {PLAIN};
  // Slot 0 is the live unit most nudges touch, slot 1 is a live Red unit, and slot 2 is dead, so
  // its generation counts while its position does not.
  add_unit(s, LOADED);
  add_unit(s, PLAIN, Team::Red);
  s.ents.despawn(add_unit(s, PLAIN));
  // Both buffs are in the places of slot 0 and differ in kind: the first has a death spawn, so its
  // source level is fed, and the second has none.
  s.ents.buffs[0] = BuffSlot{1, 100, 0, 0, std::nullopt, 2, 0, false};
  s.ents.buffs[1] = BuffSlot{2, 100, 0, 0, std::nullopt, 2, 0, false};
  s.lifetime_ms = {1000, 1000};
  s.lifetime_acc = {5, 5};

  Projectile p;
  // The optional parts of the projectile are filled because the nudges write through them without
  // a check. The chain has to exist before its evo part can be set on it.
  p.buff = BuffApply{0, 100};
  p.carrier = Carrier{};
  p.straight = Straight{};
  p.chain = ChainHop{};
  p.chain->evo = EvoHop{};
  p.bounce = BounceHop{};
  p.trail = SpearTrail{};
  p.enchant = EnchantPayload{};
  s.projectiles = {p};
  s.spells = {Spell{Team::Blue, PLAIN, 1, 10, 0, motion::Pulsing{}, 0, 0}};
  // A Push, because the knock nudge asks for that alternative with std::get, which throws if
  // another one is held.
  s.effects.knocks = {knock::Push{}};
  s.effects.stuns = {{EntityId{}, 100}};
  s.effects.hooks = {{EntityId{}, EntityId{}, Vec2{}}};
  s.effects.enchants = {{EntityId{}, EnchantPayload{}}};
  s.effects.grounds = {{EntityId{}, 100}};
  PendingSpawn ps;
  ps.card = PLAIN;
  // A radius above zero, so that the slide_end nudge works on a spawn that has a slide.
  ps.slide_radius = 1;
  s.spawn_queue = {ps};
  s.dmg.hits = {Hit{}};
  s.death_queue = {EntityId{}};

  s.hero_units = {HeroUnit{}};
  s.commands = {PendingCommand{}};
  s.deflects = {{EntityId{}, 0}};
  // The absent middle value lets the ladder nudge change the entry by filling it in.
  s.ladder_asks = {{EntityId{}, std::nullopt, false}};
  s.chains = {ChainRun{}};
  s.throws = {ThrowRun{}};
  s.slaps.runs = {SlapRun{}};
  WarpBoard& w = s.warps;
  w.runs = {WarpRun{}};
  w.strikes = {StrikeRun{}};
  w.magic = {MagicRun{}};
  w.sieges = {SiegeRun{}};
  w.rerolls = {RerollRun{}};
  w.tethers = {TetherRun{}};
  w.ramps = {RampRun{}};
  w.guards = {GuardRun{}};
  w.flags = {FlagRun{}};
  w.flag_plays = {{Team::Blue, 0, 0}};
  w.dismounts = {DismountRun{}};
  w.tombs = {TombRun{}};
  w.lanes = {LaneRun{}};
  w.souls = {SoulKing{}};
  w.soul_runs = {SoulRun{}};
  // Has to be present, because the client_rng nudge writes through the optional.
  s.client_rng = ClientRng{1};
  s.taunts.areas = {TauntRun{}};
  s.taunts.taunted = {Taunted{}};
  s.falls = {FallRun{}};
  s.quests = {QuestRun{}};
  s.lifts = {LiftRun{}};
  s.spins = {SpinRun{}};
  // A reference into s, so the records below land in the battle and not in a copy. The warp board
  // above is filled the same way.
  EvoBoard& e = s.evo;
  e.members = {UnitTick{}};
  e.poisons = {PoisonRun{}};
  e.winds = {WindState{}};
  e.furnaces = {FurnaceRun{}};
  e.rams = {RamState{}};
  e.nets = {NetRun{}};
  // Holds an Ability because the nudge of waited gets exactly that alternative. Its time of 0 is
  // what the nudge of ms moves to 1.
  s.scheduled = {Scheduled{0, action::Ability{}}};
  return s;
}

// One change and whether the hash should notice it. The name is shown when the expectation fails.
struct Nudge {
  std::string what;
  std::function<void(BattleState&)> apply;
  bool changes;
};

// Hashes the base once and gives each nudge its own copy, so that changes do not add up and the
// order of the table does not matter. Both directions are checked: a fed member that stops
// counting fails, and so does an unfed one that starts to.
void expect_nudges(const BattleState& base, bool legacy, const std::vector<Nudge>& table) {
  const std::uint64_t before = hash_state(base, legacy);
  for (const Nudge& n : table) {
    SCOPED_TRACE(n.what);
    BattleState s = base;
    n.apply(s);
    EXPECT_EQ(hash_state(s, legacy) != before, n.changes);
  }
}

// The expectations for the current hash, in the order of the battle's parts. A nudge has to reach
// a value different from the one rich() leaves, and has to touch a record that rich() creates.
// When a member is added to the battle, a row here records whether it is fed.
const std::vector<Nudge> CURRENT = {
    // match header
    {"tick", [](BattleState& s) { s.tick += 1; }, true},
    {"crowns", [](BattleState& s) { s.crowns[1] = 1; }, true},
    {"towers_down", [](BattleState& s) { s.towers_down[1][2] = true; }, true},
    {"towers", [](BattleState& s) { s.towers[1][0] = EntityId{1, 0}; }, true},
    {"king_wake_ms", [](BattleState& s) { s.king_wake_ms[1] = 0; }, true},
    {"king_active", [](BattleState& s) { s.king_active[0] = true; }, true},
    {"overtime", [](BattleState& s) { s.overtime = true; }, true},
    {"outcome", [](BattleState& s) { s.outcome = Outcome::draw(); }, true},
    {"rng", [](BattleState& s) { s.rng = Rng::seeded(1); }, true},
    {"path_model", [](BattleState& s) { s.config.path_model = 1; }, true},
    {"push_model", [](BattleState& s) { s.config.push_model = 1; }, true},
    {"footprint_model",
     [](BattleState& s) { s.config.footprint_model = FootprintModel::TileSizeOverrideBox; }, true},
    {"tower_sight_reading",
     [](BattleState& s) {
       // rich() does not set this reading, so the nudge moves it off its default. Assigning the
       // default again would change nothing and fail the row.
       s.config.tower_sight_reading = TowerSightReading::TowersSeeUnitsFarther;
     },
     true},
    // players
    {"mana", [](BattleState& s) { s.players[1].mana = 1; }, true},
    {"hand", [](BattleState& s) { s.players[0].hand[1] = LOADED; }, true},
    {"queue", [](BattleState& s) { s.players[1].queue.push_back(PLAIN); }, true},
    {"refill_ms", [](BattleState& s) { s.players[0].refill_ms = -50; }, true},
    {"last_played, a Mirror held", [](BattleState& s) { s.players[0].last_played = PLAIN; }, true},
    {"last_played, no Mirror held", [](BattleState& s) { s.players[1].last_played = PLAIN; },
     false},
    {"evo plays", [](BattleState& s) { s.players[0].evo[0].plays = 2; }, true},
    {"evo cycles", [](BattleState& s) { s.players[0].evo[0].cycles = 2; }, false},
    {"heroes", [](BattleState& s) { s.players[1].heroes = {PLAIN}; }, true},
    {"champions", [](BattleState& s) { s.players[1].champions = {PLAIN}; }, true},
    // entity store (every column: EntityColumns below)
    {"free list", [](BattleState& s) { s.ents.free.push_back(0); }, true},
    {"team_counter", [](BattleState& s) { s.ents.team_counter[1] += 1; }, true},
    {"creation_counter", [](BattleState& s) { s.ents.creation_counter += 1; }, true},
    {"a dead slot's generation", [](BattleState& s) { s.ents.generation[2] += 1; }, true},
    {"a dead slot's position", [](BattleState& s) { s.ents.pos[2].x += 1; }, false},
    {"buff src_level, a buff with a death spawn",
     [](BattleState& s) { s.ents.buffs[0].src_level = 9; }, true},
    {"buff src_level, a buff without", [](BattleState& s) { s.ents.buffs[1].src_level = 9; },
     false},
    {"buff crown_amount", [](BattleState& s) { s.ents.buffs[1].crown_amount = 1; }, true},
    {"buff reach_hidden", [](BattleState& s) { s.ents.buffs[1].reach_hidden = true; }, true},
    {"buff source", [](BattleState& s) { s.ents.buffs[1].source = Vec2{}; }, true},
    {"lifetime_ms", [](BattleState& s) { s.lifetime_ms[0] = std::nullopt; }, true},
    {"lifetime_acc", [](BattleState& s) { s.lifetime_acc[1] = 6; }, true},
    // projectiles
    {"projectile damage", [](BattleState& s) { s.projectiles[0].damage = 1; }, true},
    {"projectile fresh", [](BattleState& s) { s.projectiles[0].fresh = true; }, true},
    {"projectile deflected", [](BattleState& s) { s.projectiles[0].deflected = true; }, true},
    {"projectile buff_first", [](BattleState& s) { s.projectiles[0].buff_first = true; }, true},
    {"projectile release", [](BattleState& s) { s.projectiles[0].release = {{0, 0}}; }, true},
    {"projectile fixed", [](BattleState& s) { s.projectiles[0].fixed = true; }, true},
    {"projectile bonus", [](BattleState& s) { s.projectiles[0].bonus = 1; }, true},
    {"projectile carrier", [](BattleState& s) { s.projectiles[0].carrier->damage = 1; }, true},
    {"carrier bonus", [](BattleState& s) { s.projectiles[0].carrier->bonus_crown = 1; }, true},
    {"straight t", [](BattleState& s) { s.projectiles[0].straight->t = 1; }, true},
    {"straight thrower", [](BattleState& s) { s.projectiles[0].straight->thrower = EntityId{}; },
     true},
    {"chain evo shot", [](BattleState& s) { s.projectiles[0].chain->evo->shot = 1; }, true},
    {"bounce range", [](BattleState& s) { s.projectiles[0].bounce->range = 1; }, true},
    {"trail steps", [](BattleState& s) { s.projectiles[0].trail->steps = 1; }, true},
    {"enchant level", [](BattleState& s) { s.projectiles[0].enchant->level = 1; }, true},
    {"projectile pulse", [](BattleState& s) { s.projectiles[0].pulse = 1; }, false},
    {"projectile firer_card", [](BattleState& s) { s.projectiles[0].firer_card = 1; }, false},
    {"projectile hook", [](BattleState& s) { s.projectiles[0].hook = EntityId{}; }, false},
    {"projectile buff time", [](BattleState& s) { s.projectiles[0].buff->time_ms = 1; }, false},
    // spells and effects
    {"spell pulse", [](BattleState& s) { s.spells[0].pulse = 1; }, true},
    {"spell depth", [](BattleState& s) { s.spells[0].depth = 1; }, true},
    {"spell motion", [](BattleState& s) { s.spells[0].motion = motion::Fuse{}; }, true},
    {"spell flown", [](BattleState& s) { s.spells[0].flown = 1; }, false},
    {"knock now", [](BattleState& s) { std::get<knock::Push>(s.effects.knocks[0]).now = true; },
     true},
    {"stun", [](BattleState& s) { s.effects.stuns[0].second = 1; }, true},
    {"hook", [](BattleState& s) { std::get<2>(s.effects.hooks[0]).x = 1; }, true},
    {"enchant", [](BattleState& s) { s.effects.enchants[0].second.level = 1; }, true},
    {"ground", [](BattleState& s) { s.effects.grounds[0].second = 1; }, true},
    {"effect buffs", [](BattleState& s) { s.effects.buffs.emplace_back(); }, false},
    // spawn queue, hits, death queue
    {"spawn level", [](BattleState& s) { s.spawn_queue[0].level = 1; }, true},
    {"spawn deploy_ms", [](BattleState& s) { s.spawn_queue[0].deploy_ms = 0; }, true},
    {"spawn slide_end", [](BattleState& s) { s.spawn_queue[0].slide_end.y = 1; }, true},
    {"spawn summon_x", [](BattleState& s) { s.spawn_queue[0].summon_x = 0; }, true},
    {"spawn facing", [](BattleState& s) { s.spawn_queue[0].facing = Vec2{}; }, true},
    {"spawn cloned", [](BattleState& s) { s.spawn_queue[0].cloned = true; }, true},
    {"spawn action_made", [](BattleState& s) { s.spawn_queue[0].action_made = true; }, true},
    {"spawn source", [](BattleState& s) { s.spawn_queue[0].source = PLAIN; }, false},
    {"spawn morph_birth", [](BattleState& s) { s.spawn_queue[0].morph_birth = true; }, false},
    {"hit amount", [](BattleState& s) { s.dmg.hits[0].amount = 1; }, true},
    {"hit ignores_hide", [](BattleState& s) { s.dmg.hits[0].ignores_hide = true; }, false},
    {"hit own", [](BattleState& s) { s.dmg.hits[0].own = true; }, false},
    {"death queue length", [](BattleState& s) { s.death_queue.emplace_back(); }, true},
    {"death queue element", [](BattleState& s) { s.death_queue[0].index = 1; }, false},
    // hero units, commands and runs
    {"hero uses", [](BattleState& s) { s.hero_units[0].uses = 1; }, true},
    {"hero superseded", [](BattleState& s) { s.hero_units[0].superseded = true; }, true},
    {"command kind", [](BattleState& s) { s.commands[0].kind = CommandKind::ability(0); }, true},
    {"deflect", [](BattleState& s) { s.deflects[0].second = 1; }, true},
    {"ladder ask", [](BattleState& s) { std::get<1>(s.ladder_asks[0]) = EntityId{}; }, true},
    {"chain aim", [](BattleState& s) { s.chains[0].aim = Vec2{}; }, true},
    {"throw moves", [](BattleState& s) { s.throws[0].moves = 1; }, true},
    {"slap tried", [](BattleState& s) { s.slaps.runs[0].tried.emplace_back(); }, true},
    {"client_rng", [](BattleState& s) { s.client_rng->state = 2; }, true},
    {"taunted until", [](BattleState& s) { s.taunts.taunted[0].until = 1; }, true},
    {"fall land_at", [](BattleState& s) { s.falls[0].land_at = 0; }, true},
    {"quest stopped", [](BattleState& s) { s.quests[0].stopped = true; }, true},
    {"lift ground", [](BattleState& s) { s.lifts[0].ground = 1; }, true},
    {"spin began", [](BattleState& s) { s.spins[0].began = 0; }, true},
    // warp board
    {"warp arrived", [](BattleState& s) { s.warps.runs[0].arrived = true; }, true},
    {"strike crown_from", [](BattleState& s) { s.warps.strikes[0].crown_from = 0; }, true},
    {"magic made", [](BattleState& s) { s.warps.magic[0].made = 1; }, true},
    {"reroll start", [](BattleState& s) { s.warps.rerolls[0].start = Vec2{}; }, true},
    {"tether first", [](BattleState& s) { s.warps.tethers[0].first = 1; }, true},
    {"ramp count", [](BattleState& s) { s.warps.ramps[0].count = 1; }, true},
    {"guard arrived", [](BattleState& s) { s.warps.guards[0].arrived = 0; }, true},
    {"flag trigger", [](BattleState& s) { s.warps.flags[0].trigger = 0; }, true},
    {"flag play", [](BattleState& s) { std::get<2>(s.warps.flag_plays[0]) = 1; }, true},
    {"siege form", [](BattleState& s) { s.warps.sieges[0].form = 1; }, true},
    {"tomb reset", [](BattleState& s) { s.warps.tombs[0].reset = true; }, true},
    {"soul count", [](BattleState& s) { s.warps.souls[0].souls = 1; }, true},
    {"soul run order", [](BattleState& s) { s.warps.soul_runs[0].order = {1}; }, true},
    {"lane made", [](BattleState& s) { s.warps.lanes[0].made = 1; }, true},
    {"dismount mount", [](BattleState& s) { s.warps.dismounts[0].mount = EntityId{}; }, true},
    {"dismount mount_due", [](BattleState& s) { s.warps.dismounts[0].mount_due = true; }, false},
    // evolution board and scheduled actions
    {"next_group", [](BattleState& s) { s.evo.next_group = 1; }, true},
    {"member", [](BattleState& s) { s.evo.members[0].second = 1; }, true},
    {"poison until", [](BattleState& s) { s.evo.poisons[0].until = 0; }, true},
    {"poison team", [](BattleState& s) { s.evo.poisons[0].team = Team::Red; }, false},
    {"wind stay_ms", [](BattleState& s) { s.evo.winds[0].stay_ms = 0; }, true},
    {"furnace right", [](BattleState& s) { s.evo.furnaces[0].right = true; }, true},
    {"ram recoil", [](BattleState& s) { s.evo.rams[0].recoil = true; }, true},
    {"net throw_at", [](BattleState& s) { s.evo.nets[0].throw_at = 0; }, true},
    {"rings", [](BattleState& s) { s.evo.rings.emplace_back(); }, true},
    {"attack_areas on a board with content",
     [](BattleState& s) { s.evo.attack_areas.emplace_back(); }, false},
    {"scheduled ms", [](BattleState& s) { s.scheduled[0].ms = 1; }, true},
    {"scheduled waited",
     [](BattleState& s) { std::get<action::Ability>(s.scheduled[0].action).waited = true; }, true},
    // the setup and the working members
    {"calib", [](BattleState& s) { s.config.calib.tick_ms += 1; }, false},
    {"decks", [](BattleState& s) { s.config.decks[0] = {"Plain"}; }, false},
    {"levels", [](BattleState& s) { s.config.card_level[0] = 3; }, false},
    {"deck levels and forms",
     [](BattleState& s) {
       // Both belong to the set-up and not to the running state, so battles that differ only in
       // them hash alike.
       s.config.deck_levels[0] = {1};
       s.config.forms[0] = {1};
     },
     false},
    {"shuffle_decks", [](BattleState& s) { s.config.shuffle_decks = true; }, false},
    {"bucket_subtiles", [](BattleState& s) { s.config.bucket_subtiles += 1; }, false},
    {"command_delay_ticks", [](BattleState& s) { s.config.command_delay_ticks = {1, 2}; }, false},
    {"mana_unit and mana_rate",
     [](BattleState& s) {
       // Neither member is fed, so the two are changed together in one row; if one of them began
       // to count, the row would fail.
       s.mana_unit = 28000;
       s.mana_rate = {1, 2};
     },
     false},
    {"released", [](BattleState& s) { s.released.emplace_back(); }, false},
    {"commands_run", [](BattleState& s) { s.commands_run.emplace_back(); }, false},
};

// The expectations with legacy set. Not all boards drop out: hero units, warp lanes and taunts
// still count, while buffs, spells, the evolution board and scheduled actions do not. For the
// entity store, move_frac counts and the creation counter does not; for the lifetimes, lifetime_ms
// counts and lifetime_acc does not.
const std::vector<Nudge> LEGACY = {
    {"entity move_frac", [](BattleState& s) { s.ents.move_frac[0].x = 1; }, true},
    {"entity buff", [](BattleState& s) { s.ents.buffs[0].ms = 1; }, false},
    {"entity stomp_clock", [](BattleState& s) { s.ents.stomp_clock[0] = 1; }, false},
    {"creation_counter", [](BattleState& s) { s.ents.creation_counter += 1; }, false},
    {"lifetime_ms", [](BattleState& s) { s.lifetime_ms[0] = 1; }, true},
    {"lifetime_acc", [](BattleState& s) { s.lifetime_acc[0] = 1; }, false},
    {"last_played", [](BattleState& s) { s.players[0].last_played = PLAIN; }, false},
    {"evo counter", [](BattleState& s) { s.players[0].evo.clear(); }, false},
    {"projectile damage", [](BattleState& s) { s.projectiles[0].damage = 1; }, true},
    {"projectile fresh", [](BattleState& s) { s.projectiles[0].fresh = true; }, false},
    {"projectile chain", [](BattleState& s) { s.projectiles[0].chain.reset(); }, false},
    {"projectile carrier", [](BattleState& s) { s.projectiles[0].carrier->damage = 1; }, true},
    {"projectile straight", [](BattleState& s) { s.projectiles[0].straight->t = 1; }, true},
    {"spells", [](BattleState& s) { s.spells.clear(); }, false},
    {"knocks and stuns",
     [](BattleState& s) {
       // Clearing the lists is the strongest change there is: if even their lengths were fed, the
       // hash would move.
       s.effects.knocks.clear();
       s.effects.stuns.clear();
     },
     false},
    {"spawn pos", [](BattleState& s) { s.spawn_queue[0].pos.x = 1; }, true},
    {"spawn deploy_ms", [](BattleState& s) { s.spawn_queue[0].deploy_ms = 0; }, false},
    {"spawn cloned", [](BattleState& s) { s.spawn_queue[0].cloned = true; }, false},
    {"hero units", [](BattleState& s) { s.hero_units.clear(); }, true},
    {"lanes", [](BattleState& s) { s.warps.lanes[0].made = 1; }, true},
    {"taunts", [](BattleState& s) { s.taunts.taunted[0].until = 1; }, true},
    {"evolution board", [](BattleState& s) { s.evo.next_group = 1; }, false},
    {"scheduled", [](BattleState& s) { s.scheduled.clear(); }, false},
};

// Runs the table on the full battle with the current hash, so each row is tried with all the other
// records present.
TEST(StateHashNudge, EveryFedMemberChangesTheHashAndNoOtherDoes) {
  expect_nudges(rich(), false, CURRENT);
}

// The same battle under the format-3 form of the hash. A row that fails here would also mean that
// the self-check of older snapshots compares another value than the one they were saved with.
TEST(StateHashNudge, LegacyLeavesOutWhatFormatThreeLacked) { expect_nudges(rich(), true, LEGACY); }

// A far shot's choice waits from the release or the load start for its hit. The snapshot keeps
// it; the hash leaves it out, so a unit with a choice made hashes as one with none.
TEST(StateHashNudge, AFarShotChoiceIsNotFed) {
  // Works on a copy of the catalogue, so that the added row does not reach the other tests.
  auto db = std::make_shared<card::CardDb>(*catalogue());
  card::CardDef far = db->row(PLAIN);
  far.name = "Far";
  far.evo = card::EvoDef{};
  // Copies the plain card and gives it nothing but this block, so the unit differs from a plain
  // one only by its far shot.
  far.evo->far_shot = card::FarShotDef{117000, 60};
  const std::uint16_t row = db->push(far).value();
  BattleState s = bare_state();
  // The new catalogue has to be in place before the unit is added, since the row exists only
  // there.
  s.config.cards = db;
  const EntityId id = add_unit(s, row);
  // A recorded hash and not one computed in the test, so a change to the fed stream shows here
  // even if it affects the units with and without a choice alike.
  constexpr std::uint64_t NONE_MADE = 66662877761875807u;
  EXPECT_EQ(hash_state(s, false), NONE_MADE);
  for (const std::uint32_t choice : {1u, 2u}) {
    // Both choices are compared with the value for none. If the column were fed for this unit, at
    // least one of them would move the hash.
    s.ents.attack_seq[id.index] = choice;
    EXPECT_EQ(hash_state(s, false), NONE_MADE) << choice;
  }
}

// A board with nothing in it adds no bytes, not even a tag or a zero length, so battles that never
// use it keep their hash. The byte counts show exactly how much a first entry brings in.
TEST(StateHashNudge, EmptyBoardsFeedNothingAndAttackAreasStillCount) {
  const BattleState empty = bare_state();
  const std::uint64_t h = hash_state(empty, false);
  BattleState s = empty;
  s.evo.attack_areas.emplace_back();
  // One attack area makes the otherwise empty evolution board feed five 32-bit words. On a board
  // that already has content the same entry changes nothing, as the table above expects.
  EXPECT_EQ(digest_state(s, false).bytes, digest_state(empty, false).bytes + 4 * 5);
  EXPECT_NE(hash_state(s, false), h);
  // Back to the empty battle, so that the bytes of the attack area are not counted with those of
  // the lane.
  s = empty;
  s.warps.lanes.emplace_back();
  // WARP, the counts of the warps and the strikes, then LANE, its count and the one lane.
  EXPECT_EQ(digest_state(s, false).bytes, digest_state(empty, false).bytes + 4 * 5 + 12);
}

// Lets bump tell an optional from the other types. The general form says no, and the partial
// specialisation below says yes for an optional of whatever type.
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
// The same test for a vector. In bump it only guards the last branch.
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

// The smallest change of a column entry.
template <class T>
void bump(T& v) {
  // Has to come before the integer branch, because bool counts as an integral type: true plus one,
  // cast back to bool, is true again, and the column would seem unfed.
  if constexpr (std::is_same_v<T, bool>) {
    v = !v;
  } else if constexpr (std::is_enum_v<T>) {
    // The result may have no name in the enumeration. That does no harm here, as the value is only
    // hashed.
    v = static_cast<T>(static_cast<std::underlying_type_t<T>>(v) + 1);
  } else if constexpr (std::is_integral_v<T>) {
    // Small integer types are widened to int for the sum, so the cast brings the result back to
    // the column's type.
    v = static_cast<T>(v + 1);
  } else if constexpr (std::is_same_v<T, Vec2>) {
    // One part of a compound entry is enough to show that the column is fed. Whether each part of
    // a buff counts is left to the table above.
    v.x += 1;
  } else if constexpr (std::is_same_v<T, EntityId>) {
    v.index += 1;
  } else if constexpr (std::is_same_v<T, BuffSlot>) {
    v.ms += 1;
  } else if constexpr (std::is_same_v<T, EnchantSlot>) {
    v.count += 1;
  } else if constexpr (IsOptional<T>::value) {
    // A present value is changed by the rule for its own type. An absent one becomes present with
    // its default, which has to hash differently from absent.
    if (v)
      bump(*v);
    else
      v.emplace();
  } else {
    // Stops the build when a column has a type that no branch handles. The condition depends on T,
    // so it is judged only for types that reach this branch.
    static_assert(IsVector<T>::value);
    // Adds a default entry, so the length of the list changes.
    v.emplace_back();
  }
}

// Every per-slot column of a live entity whose laws and row blocks are all on changes the hash,
// except the three columns the hash leaves out.
TEST(StateHashNudge, EveryEntityColumnIsFed) {
  // Starts from the full battle and works on entry 0 of each column, which belongs to a live unit.
  // Slot 2 would not do, since a dead slot feeds only its generation.
  BattleState base = rich();
  // These three are not set by rich(). They get real values here so that columns which matter only
  // in such a state are fed too. The acquirable tick is 10 + 10 = 20, still ahead of the battle's
  // tick.
  base.ents.death_slide_radius[0] = 1;
  base.ents.attached_to[0] = EntityId{1, 0};
  base.ents.acquirable_from[0] = base.tick + 10;
  // The expected exceptions by column name. A new column that the hash should not feed has to be
  // added here, or the test fails on it.
  const std::set<std::string_view> unfed = {"push_applied", "push_neighbours", "source"};
  const std::uint64_t before = hash_state(base, false);
  std::size_t columns = 0;
  // Goes through the columns by visiting them and not from a list, so a column added to the
  // visitor is tested without a change here.
  base.ents.visit_row_columns([&](std::string_view name, auto& column) {
    using Col = std::remove_cvref_t<decltype(column)>;
    SCOPED_TRACE(std::string(name));
    ++columns;
    // A fresh copy for each column, so the hash differs from the base by that column alone.
    BattleState s = base;
    // The same column in the copy.
    s.ents.visit_row_columns([&](std::string_view n, auto& c) {
      // The outer visit gives a reference into base, but the copy is what has to change, so a
      // second visit looks for the same column there. The type is compared at compile time, so
      // bodies are built only for matching types. Several columns share a type, so the name makes
      // the final choice.
      if constexpr (std::is_same_v<std::remove_cvref_t<decltype(c)>, Col>) {
        if (n != name) return;
        // A flag column is flipped by assignment through its index and not passed to bump, which
        // takes a plain reference to the entry.
        if constexpr (std::is_same_v<Col, FlagColumn>)
          c[0] = !c[0];
        else
          bump(c[0]);
      }
    });
    // Holds in both directions: a column named in unfed must leave the hash alone, and a column
    // not named there must change it.
    EXPECT_EQ(hash_state(s, false) != before, !unfed.contains(name));
  });
  // Fails if the visitor hands out no columns, in which case the loop above would pass without
  // having checked anything.
  EXPECT_GT(columns, unfed.size());
}

TEST(StateHashNudge, KnockKindsAndCommandKindsAreTold) {
  BattleState a = bare_state();
  BattleState b = a;
  // The two pushes have the same entity, point and number and differ only in their last two
  // members.
  a.effects.knocks = {knock::Push{EntityId{}, Vec2{}, 0, Team::Red, false}};
  b.effects.knocks = {knock::Push{EntityId{}, Vec2{}, 0, Team::Blue, true}};
  EXPECT_NE(hash_state(a, false), hash_state(b, false));
  a = bare_state();
  b = a;
  // The two commands agree in all their leading members and in the 0 given to the kind, so the
  // difference has to come from the kind.
  a.commands = {PendingCommand{Team::Blue, 1, 2, 3, CommandKind::deploy(0, Vec2{})}};
  b.commands = {PendingCommand{Team::Blue, 1, 2, 3, CommandKind::ability(0)}};
  EXPECT_NE(hash_state(a, false), hash_state(b, false));
}

// The top value, which a load then refuses, wraps onto none rather than ending the hash.
TEST(StateHashNudge, APlusOneValueAtItsLimitHashesAsNone) {
  // Adding one to 0xFFFFFFFF in 32 bits gives 0, the same word that an absent land_at feeds. A
  // land_at of 0 feeds 1 and stays distinct from absent, which the table above checks.
  BattleState s = bare_state();
  s.falls = {FallRun{EntityId{}, 0, 0xFFFFFFFFu}};
  BattleState none = bare_state();
  none.falls = {FallRun{EntityId{}, 0, std::nullopt}};
  EXPECT_EQ(hash_state(s, false), hash_state(none, false));
}

}  // namespace

}  // namespace state_hash_nudge_test
