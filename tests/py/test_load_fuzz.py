"""A load fuzz: saved blobs of battles with hero and evolved forms, cut, flipped, spliced and
edited member by member (huge, negative, of the wrong type, missing, duplicated; half of the
edits sealed with the hash their state rebuilds, as a forger would). Each is either refused with
an ordinary exception, the battle going on exactly as before, or accepted and then stepped,
rendered and saved without the internal fault."""

import json
import random
import re

import pytest
from conftest import SLOTS, START
from skirmosim import Battle

MUTATIONS = 700
HUGE = [2**31 - 1, 2**31, 2**32 - 1, 2**32, 2**63 - 1, 2**64 - 1, 2**64, 10**30]
NEGATIVE = [-1, -(2**31), -(2**31) - 1, -(2**63), -(2**63) - 1]
WRONG = ["x", [], {}, None, 1.5, True, [[1, 2]], {"x": 1}]


def dump(doc):
    return json.dumps(doc, separators=(",", ":")).encode()


def seal(text):
    """The text with the state hash its state rebuilds, when the self-check is all that fails."""
    try:
        Battle(None, SLOTS).load(text)
    except Exception as e:
        m = re.fullmatch(r"snapshot self-check failed: saved hash (0x[0-9a-f]+), rebuilt "
                         r"(0x[0-9a-f]+)", str(e))
        if m:
            return text.replace(b'"state_hash":%d' % int(m.group(1), 16),
                                b'"state_hash":%d' % int(m.group(2), 16))
    return text


@pytest.fixture(scope="module")
def blobs(ids):
    """Saved blobs of two battles with hero and evolved forms, at a few points of each."""
    out = []
    setups = [
        (["Knight", "Archer", "Giant", "Valkyrie", "Cannon", "Fireball", "Arrows", "Wizard"],
         ["Monk", "Archer", "Knight", "Goblins", "Cannon", "Fireball", "Arrows", "Bomber"],
         [[2, 1, 0, 1, 0, 0, 0, 0], [0, 1, 0, 0, 0, 0, 0, 0]]),
        (["Giant", "Bomber", "Wizard", "Goblins", "Knight", "Archer", "Fireball", "Zap"],
         ["Valkyrie", "Barbarians", "Balloon", "Skeletons", "Cannon", "Arrows", "Poison", "Bats"],
         [[2, 1, 2, 0, 1, 0, 0, 0], [2, 1, 0, 1, 0, 0, 0, 1]]),
    ]
    taps = [(81000, 180000), (243000, 180000), (162000, 200000)]
    for n, (blue, red, forms) in enumerate(setups):
        b = Battle(None, SLOTS)
        b.reset(seed=11 + n, decks=[[ids[c] for c in blue], [ids[c] for c in red]], shuffle=0,
                start_tick=START, elixir_milli=[10000, 10000], tower_hp=None,
                spawns=[(0, ids["Knight"], 150000, 250000, -1),
                        (1, ids["Archer"], 170000, 320000, -1)], forms=forms)
        for k in range(3):
            x, y = taps[k]
            b.step([(0, k, x, y), (1, k, x, 576000 - y)], 25)
            out.append(b.save())
    return out


def paths(doc, prefix=()):
    """Every member path of the document, to a depth that reaches the records' scalars."""
    yield prefix
    if len(prefix) >= 5:
        return
    if isinstance(doc, dict):
        for k, v in doc.items():
            yield from paths(v, prefix + (k,))
    elif isinstance(doc, list) and doc:
        for i in sorted({0, len(doc) - 1}):
            yield from paths(doc[i], prefix + (i,))


def edit(doc, path, rng):
    """One structured edit of the member at `path`; the kind of edit, for the report."""
    *up, last = path
    holder = doc
    for k in up:
        holder = holder[k]
    kind = rng.choice(["huge", "negative", "wrong", "missing", "duplicated"])
    if kind == "huge":
        holder[last] = rng.choice(HUGE)
    elif kind == "negative":
        holder[last] = rng.choice(NEGATIVE)
    elif kind == "wrong":
        holder[last] = rng.choice(WRONG)
    elif kind == "missing":
        del holder[last]
    elif isinstance(holder, list):
        holder.insert(last, holder[last])
    else:
        kind = "duplicated member"
        text = dump(doc)
        member = json.dumps(last).encode() + b":" + dump(holder[last])
        return kind, text.replace(member, member + b"," + member, 1)
    return kind, dump(doc)


def mutate(blobs, docs, all_paths, rng):
    """(description, bytes) of one mutation."""
    i = rng.randrange(len(blobs))
    blob = blobs[i]
    kind = rng.randrange(4)
    if kind == 0:
        cut = rng.randrange(len(blob))
        return f"truncated at {cut}", blob[:cut]
    if kind == 1:
        out = bytearray(blob)
        for _ in range(rng.randrange(1, 4)):
            out[rng.randrange(len(out))] ^= 1 << rng.randrange(8)
        return "bit flips", bytes(out)
    if kind == 2:
        other = blobs[rng.randrange(len(blobs))]
        a, c = sorted(rng.sample(range(len(blob)), 2))
        d = rng.randrange(len(other))
        return f"spliced {a}:{c} from {d}", blob[:a] + other[d:d + (c - a)] + blob[c:]
    doc = json.loads(blob)
    path = rng.choice(all_paths[i][1:])
    what, text = edit(doc, path, rng)
    if rng.random() < 0.5:
        text = seal(text)
        what += ", sealed"
    return f"{what} at {'/'.join(map(str, path))}", text


def test_mutated_blobs_are_refused_untouched_or_run(blobs):
    rng = random.Random(39)
    docs = [json.loads(b) for b in blobs]
    all_paths = [list(paths(d)) for d in docs]
    base = blobs[0]
    b, twin = Battle(None, SLOTS), Battle(None, SLOTS)
    b.load(base)
    twin.load(base)
    refused = accepted = 0
    for _ in range(MUTATIONS):
        what, bad = mutate(blobs, docs, all_paths, rng)
        before = (b.state_hash(), b.save())
        try:
            b.load(bad)
        except Exception:
            refused += 1
            assert (b.state_hash(), b.save()) == before, what
            assert b.step([], 1) == twin.step([], 1), what
            assert b.state_hash() == twin.state_hash(), what
            continue
        accepted += 1
        try:
            b.step([(0, 0, 81000, 180000), (1, 0, 81000, 396000)], 10)
            json.loads(b.state_json())
            c = Battle(None, SLOTS)
            c.load(b.save())
        except Exception:
            pass  # an ordinary refusal of a call is an answer
        except BaseException as e:  # the internal fault
            pytest.fail(f"{what}: {type(e).__name__}: {e}")
        b.load(base)
        twin.load(base)
    print(f"load fuzz: {MUTATIONS} mutations, {refused} refused, {accepted} accepted")
    assert refused and accepted
