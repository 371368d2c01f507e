/*
 * Checks how units come into being, through direct spawn_with calls and through the spawn queue
 * that phase_spawn empties, and where cards may be placed. Rows supplies a small card database: a
 * test adds its cards, builds a battle from it, creates units and reads the entity columns by row.
 * Six crown towers fill rows 0 to 5, so a test's own units begin at row 6. The placement tests use
 * the shared Start battle instead and work in arena units, 18000 to a tile.
 */
#include <gtest/gtest.h>

#include "../battle_support.hpp"
#include "state/enchant_pass.hpp"

namespace battle_spawn_test {

namespace {

using namespace battle_test;

// A catalogue of its own for the creation rules, with the crown towers.
struct Rows {
  // The battle is built from this database, so every test adds its cards before calling battle().
  std::shared_ptr<card::CardDb> db = std::make_shared<card::CardDb>();
  std::vector<std::uint16_t> playable;
  // The returned row number is what spawn_with, PendingSpawn and references between cards expect;
  // it is not a host card id.
  std::uint16_t add(CardDef d) { return db->push(std::move(d)).value(); }
  // The towers go in first, which makes the king row 0 and the princess row 1. The ladder test
  // passes those numbers directly.
  Rows() {
    db->rarities = {common_rarity()};
    for (const std::uint16_t r : {catalogue().king, catalogue().princess})
      add(catalogue().db->row(r));
  }
  // Cards and towers are level 1 on both sides and the config gets no decks, so the units beyond
  // the towers are the ones a test makes itself.
  BattleState battle(Calib calib = Calib::shipped()) const {
    BattleConfig cfg;
    cfg.calib = std::move(calib);
    cfg.arena = Arena::shipped();
    cfg.cards = db;
    cfg.card_level = {1, 1};
    cfg.tower_level = {1, 1};
    auto s = BattleState::try_new(std::move(cfg), 1);
    if (!s.ok()) ADD_FAILURE() << s.error();
    return std::move(s).value();
  }
};

// The king gains 10 percent a level, the princess 20, and levels above the cap of 2 gain 5. Each
// step works on the percentage already truncated: 100, 110, then 115.5 cut to 115, giving a level
// 3 king 4600 hitpoints where an exact product would give 4620. The level 2 princess goes from
// 2500 to 3000.
TEST(BattleSpawn, CrownTowerLadderCompounds) {
  Rows rows;
  Calib c = Calib::shipped();
  c.tower_hp_pct = TowerPercents{10, 20, 5};
  c.tower_ladder_cap_level = 2;
  BattleState s = rows.battle(c);
  EXPECT_EQ(s.ents.hp[s.towers[0][0]->index], 4000);
  auto king = s.spawn_with(Team::Blue, 0, 3, 1000, 1000, EntityKind::KingTower, true);
  ASSERT_TRUE(king.ok());
  EXPECT_EQ(s.ents.hp[king.value().index],
            4000 * 115 / 100);  // the multiplier truncates: 110, then 115
  auto princess = s.spawn_with(Team::Blue, 1, 2, 1000, 1000, EntityKind::PrincessTower, true);
  EXPECT_EQ(s.ents.hp[princess.value().index], 3000);
  EXPECT_EQ(s.spawn_with(Team::Blue, 0, 0, 1, 1, EntityKind::KingTower, true).error(),
            "tower level 0 is not a level");
}

// A lifetime of 1000 ms is 20 ticks of 50 ms, so 200 hitpoints drain at 10 a tick, which the
// result expresses as 1000 in hundredths. A crown tower has no lifetime and gives no value instead
// of zero.
TEST(BattleSpawn, LifetimeDrainPerTick) {
  Rows rows;
  CardDef d = base_row("Tomb", CardKind::Building, 3);
  d.hitpoints = 200;
  d.lifetime_ms = 1000;
  const std::uint16_t tomb = rows.add(d);
  BattleState s = rows.battle();
  auto id = s.spawn_with(Team::Blue, tomb, 1, 1000, 1000, EntityKind::Building, true);
  EXPECT_EQ(s.lifetime_drain_per_tick(id.value().index), 1000);
  EXPECT_FALSE(s.lifetime_drain_per_tick(s.towers[0][0]->index).has_value());
}

// Hiding and mana production must wait for the deploy to finish. The 100 ms deploy takes two
// countdowns of 50 ms, and only the second may change either state.
TEST(BattleSpawn, DeployedStatesStartOnceAtTheEndOfTheDeploy) {
  Rows rows;
  CardDef h = base_row("Hider", CardKind::Building, 3);
  h.hide = card::HideDef{1000, 500};
  h.deploy_time_ms = 100;
  // The 8500 is the wait before mana is produced. It is loaded in full when the deploy ends, so no
  // part of it is used up while deploying.
  h.mana = card::ManaDef{std::make_pair(1, 8500), 0, 0};
  const std::uint16_t hider = rows.add(h);
  BattleState s = rows.battle();
  auto id = s.spawn_with(Team::Blue, hider, 1, 1000, 1000, EntityKind::Building, true);
  const std::uint32_t i = id.value().index;
  EXPECT_EQ(s.ents.hide[i], HideState::Up);
  EXPECT_EQ(s.ents.mana_ms[i], 0);
  s.deploy_countdown();
  EXPECT_EQ(s.ents.deploy_ms[i], 50);
  s.deploy_countdown();
  EXPECT_EQ(s.ents.hide[i], HideState::Hidden);
  EXPECT_EQ(s.ents.mana_ms[i], 8500);
}

// The rider's own deploy time is 0, yet it must show the mount's 1000, or riders would be active
// before the unit that carries them.
TEST(BattleSpawn, RidersFollowTheirMountsDeployTimer) {
  Rows rows;
  CardDef rider = base_row("Rider", CardKind::Troop, 0);
  rider.deploy_time_ms = 0;
  const std::uint16_t r = rows.add(rider);
  CardDef mount = base_row("Mount", CardKind::Troop, 4);
  // The mount names its rider by row number, so the rider card has to be added first. The 2 is the
  // number of riders, giving 6 towers, 1 mount and 2 riders.
  mount.attach = card::AttachDef{r, 2, 9000};
  const std::uint16_t m = rows.add(mount);
  BattleState s = rows.battle();
  auto id = s.spawn_with(Team::Blue, m, 1, 100000, 100000, EntityKind::Troop, true);
  ASSERT_TRUE(id.ok());
  ASSERT_EQ(s.ents.len(), 9u);
  for (std::uint32_t i = 7; i < 9; ++i) {
    EXPECT_EQ(s.ents.attached_to[i], id.value());
    EXPECT_EQ(s.ents.deploy_ms[i], 1000);
    // The source of a rider is the mount's card, not the rider's own.
    EXPECT_EQ(s.ents.source[i], m);
  }
  // Two riders on one carrier give one facing entry.
  s.tick_once();
  EXPECT_EQ(s.scratch.mount_facings.size(), 1u);
  EXPECT_EQ(s.ents.deploy_ms[7], s.ents.deploy_ms[6]);
}

// Four queue entries take different paths through one phase: an ordinary unit with deploy blows,
// the same unit made by an action, a spell card and a tunnelling unit. Spells and entities are
// appended in queue order, which is why the checks can use fixed indices.
TEST(BattleSpawnPhase, MakesTheQueueRealAndTimesTheBlows) {
  Rows rows;
  CardDef blow = base_row("Blower", CardKind::Troop, 3);
  card::SpellShape::Projectile shot;
  shot.hit = card::SpellHit{};
  shot.hit->damage = 200;
  blow.deploy_projectile = card::SpellDef{shot, card::SpellPlacement::Anywhere{}};
  // This area effect adds no spell during the phase, as the count of three below shows; here it is
  // visible only as an extra 50 ms of deploy time.
  blow.deploy_area_effect = card::SpellDef{card::SpellShape::AreaEffect{}, {}};
  const std::uint16_t b = rows.add(blow);
  CardDef spell = spell_row("Bolt", 2, card::SpellShape::AreaEffect{});
  const std::uint16_t bolt = rows.add(spell);
  CardDef dig = base_row("Digger", CardKind::Troop, 3);
  dig.spawn_pathfind = card::SpawnPathfindDef{};
  const std::uint16_t digger = rows.add(dig);
  BattleState s = rows.battle();
  // The team is left at its default, which the digger's check against Blue's king tower relies on.
  PendingSpawn e;
  e.card = b;
  e.level = 1;
  e.pos = Vec2{100000, 100000};
  e.source = b;
  s.spawn_queue.push_back(e);
  PendingSpawn made = e;
  made.action_made = true;
  s.spawn_queue.push_back(made);
  PendingSpawn sp = e;
  sp.card = bolt;
  s.spawn_queue.push_back(sp);
  PendingSpawn tunnel = e;
  tunnel.card = digger;
  s.spawn_queue.push_back(tunnel);
  s.phase_spawn();
  EXPECT_TRUE(s.spawn_queue.empty());
  // Both blows, then the spell card's own area at its point.
  ASSERT_EQ(s.spells.size(), 3u);
  // The projectile's delay depends on how the unit was made: 300 ms for the ordinary entry, 100 ms
  // for the one marked action_made.
  EXPECT_EQ(std::get<motion::Flight>(s.spells[0].motion).delay_ms, 300);
  EXPECT_EQ(std::get<motion::Flight>(s.spells[1].motion).delay_ms, 100);
  EXPECT_EQ(s.spells[0].damage, 200);
  EXPECT_EQ(std::get<motion::Area>(s.spells[2].motion).pos, e.pos);
  EXPECT_EQ(s.spells[2].card, bolt);
  // One extra tick for the deploy area; one more for a unit an ability made.
  EXPECT_EQ(s.ents.deploy_ms[6], 1050);
  EXPECT_EQ(s.ents.deploy_ms[7], 1100);
  ASSERT_EQ(s.ents.len(), 9u);  // the spell card puts no unit down
  // A digger starts at its own king tower, and the requested point is stored as the tunnel's
  // destination.
  EXPECT_EQ(s.ents.pos[8], s.config.arena.king_tower_pos(Team::Blue));
  EXPECT_EQ(s.ents.tunnel_dest[8], e.pos);
}

// Two copies made in one phase share group 1, and the copy from the next phase gets group 2. The
// number thus belongs to a side's batch, not to a unit, while each unit has its own spear entry.
TEST(BattleSpawnPhase, EvolvedMembersShareTheirSidesGroupNumber) {
  Rows rows;
  CardDef d = base_row("Dup", CardKind::Troop, 3);
  d.evo = card::EvoDef{};
  d.evo->duplication = card::DuplicationDef{};
  d.evo->spear = card::SpearDef{};
  const std::uint16_t dup = rows.add(d);
  BattleState s = rows.battle();
  PendingSpawn e;
  e.card = dup;
  e.level = 1;
  e.pos = Vec2{100000, 100000};
  s.spawn_queue = {e, e};
  s.phase_spawn();
  s.spawn_queue = {e};
  s.phase_spawn();
  ASSERT_EQ(s.evo.members.size(), 3u);
  EXPECT_EQ(s.evo.members[0].second, 1u);
  EXPECT_EQ(s.evo.members[1].second, 1u);
  EXPECT_EQ(s.evo.members[2].second, 2u);
  EXPECT_EQ(s.evo.spears.size(), 3u);
}

// Run alone, outside a tick, the phase files the units it made in the spatial hash itself (inside
// a tick the Target phase that follows rebuilds it before reading).
TEST(BattleSpawnPhase, RunAloneFilesItsUnitsInTheHash) {
  // The two units stand far apart, so a search around one cannot pick up the other.
  Rows rows;
  const std::uint16_t walker = rows.add(base_row("Walker", CardKind::Troop, 3));
  BattleState s = rows.battle();
  PendingSpawn e;
  e.card = walker;
  e.level = 1;
  e.pos = Vec2{100000, 100000};
  PendingSpawn other = e;
  other.pos = Vec2{200000, 150000};
  s.spawn_queue = {e, other};
  s.phase_spawn();
  ASSERT_EQ(s.ents.len(), 8u);
  std::vector<std::uint32_t> near;
  for (const std::uint32_t i : {6u, 7u}) {
    const Vec2 at = s.ents.pos[i];
    // Radius 0 at the unit's own position must find that unit alone. The vector is reused, so the
    // second round also shows that the call replaces old results instead of appending to them.
    s.spatial.neighbours_within(s.ents.pos, at.x, at.y, 0, near);
    EXPECT_EQ(near, std::vector<std::uint32_t>{i}) << "row " << i;
  }
}

// Two friendly troops stand 40000 and 20000 away, both inside the pick radius of 90000, and the
// farther one is spawned first so that creation order cannot pass for distance.
TEST(BattleEnchant, PicksTheNearestFriendlyTroopAfterItsFirstDelay) {
  Rows rows;
  CardDef en = base_row("Enchanter", CardKind::Troop, 4);
  en.enchant = card::EnchantDef{};
  en.enchant->first_ms = 200;
  en.enchant->max_targets = 1;
  en.enchant->pick_radius = 90000;
  en.enchant->buff_delay_ms = 320;
  const std::uint16_t e = rows.add(en);
  const std::uint16_t friend_row = rows.add(base_row("Friend", CardKind::Troop, 2));
  const std::uint16_t hut = rows.add(base_row("Hut", CardKind::Building, 2));
  BattleState s = rows.battle();
  auto me = s.spawn_with(Team::Blue, e, 1, 100000, 100000, EntityKind::Troop, true).value();
  auto far = s.spawn_with(Team::Blue, friend_row, 1, 100000, 140000, EntityKind::Troop, true);
  auto near = s.spawn_with(Team::Blue, friend_row, 1, 100000, 120000, EntityKind::Troop, true);
  // The building at 1000 and the enemy troop at 500 are closer than either friend. They would win
  // if the search looked at distance without filtering by kind and team.
  s.spawn_with(Team::Blue, hut, 1, 100000, 101000, EntityKind::Building, true).value();
  s.spawn_with(Team::Red, friend_row, 1, 100000, 100500, EntityKind::Troop, true).value();
  for (int tick = 0; tick < 4; ++tick) {
    enchant_pass(s);
    EXPECT_TRUE(s.ents.enchant_picks[me.index].empty()) << tick;
  }
  enchant_pass(s);  // the fifth pass: 200 ms ran down, the look succeeds
  ASSERT_EQ(s.ents.enchant_picks[me.index].size(), 1u);
  EXPECT_EQ(s.ents.enchant_picks[me.index][0], near.value());
  EXPECT_EQ(s.ents.enchant_state[me.index], 3);
  // The delay of 320 ms is rounded up to 7 ticks of 50 ms and one more tick is added: 8 ticks, 400
  // ms.
  EXPECT_EQ(s.ents.enchant_ms[me.index], (7 + 1) * 50);
  (void)far;
}

// With y pointing up, the pairs run down before left, upper left before upper right, and upper
// right before lower right. Equal points give false in either order, which a comparison used for
// sorting must guarantee.
TEST(BattlePlacement, ClockwiseOrder) {
  EXPECT_TRUE(clockwise_before(Vec2{0, -1}, Vec2{-1, 0}));
  EXPECT_FALSE(clockwise_before(Vec2{-1, 0}, Vec2{0, -1}));
  EXPECT_FALSE(clockwise_before(Vec2{3, 4}, Vec2{3, 4}));
  EXPECT_TRUE(clockwise_before(Vec2{-1, 1}, Vec2{1, 1}));
  EXPECT_TRUE(clockwise_before(Vec2{1, 1}, Vec2{1, -1}));
}

// The rectangles are worked out from the towers standing at the time of the call, king first.
// After one princess tower is despawned, a new call returns two.
TEST(BattlePlacement, EnemyRectanglesOpenWhenTheirTowerFalls) {
  BattleState s = Start().must();
  auto rects = s.enemy_no_deploy_rects(0);
  ASSERT_EQ(rects.size(), 3u);
  const Vec2 king = s.ents.pos[s.towers[1][0]->index];
  EXPECT_EQ(rects[0].min, (Vec2{king.x - 9 * 18000, king.y - 8 * 18000}));
  s.ents.despawn(*s.towers[1][1]);
  rects = s.enemy_no_deploy_rects(0);
  EXPECT_EQ(rects.size(), 2u);
}

// A placement has a centre and a box on the tile grid, or no value if the card is not a building
// or the point offers no place.
TEST(BattlePlacement, BuildingsSnapToTheTileGridAndAvoidTowers) {
  const Catalogue& c = catalogue();
  BattleState s = Start().must();
  const Vec2 tap = own_half(Team::Blue) + Vec2{1234, 4321};
  // Cannon: radius 10800 -> 3 tiles, centred on a tile centre.
  const auto cannon = s.building_placement(0, c.cannon, tap.x, tap.y).value();
  EXPECT_EQ(cannon.centre.x % 18000, 9000);
  EXPECT_EQ(cannon.centre.y % 18000, 9000);
  EXPECT_EQ(cannon.box.max.x - cannon.box.min.x, 3 * 18000);
  // Hut: radius 18000 -> 3 tiles too; a 2-tile footprint snaps to a corner.
  const auto hut = s.building_placement(0, c.knight, tap.x, tap.y);
  EXPECT_FALSE(hut.has_value());  // not a building row
  const Vec2 tower = s.ents.pos[s.towers[0][1]->index];
  // The tap falls almost on a princess tower, so the placement has to move to a box free of
  // buildings instead of being refused.
  const auto moved = s.building_placement(0, c.cannon, tower.x + 100, tower.y + 20000).value();
  EXPECT_FALSE(s.box_hits_a_building(moved.box));
  const Arena& a = s.config.arena;
  EXPECT_FALSE(s.building_placement(0, c.cannon, a.width / 2, a.height - 100000).has_value());
}

// Four tiles give the king a half width of 36000. A box starting exactly on that edge is free, and
// one starting a single unit further in is a hit, so edges count as outside.
TEST(BattlePlacement, TouchingFootprintsDoNotHit) {
  BattleState s = Start().must();
  const Vec2 king = s.ents.pos[s.towers[0][0]->index];
  const std::int32_t half = 4 * 9000;  // radius 21000 -> 4 tiles
  const Rect touching{Vec2{king.x + half, king.y}, Vec2{king.x + half + 18000, king.y + 18000}};
  EXPECT_FALSE(s.box_hits_a_building(touching));
  const Rect over{Vec2{king.x + half - 1, king.y}, Vec2{king.x + half + 18000, king.y + 18000}};
  EXPECT_TRUE(s.box_hits_a_building(over));
}

}  // namespace

}  // namespace battle_spawn_test
