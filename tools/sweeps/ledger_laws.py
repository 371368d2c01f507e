"""The law alternatives the sweeps draw from: every law entry of the ledger with the override texts
of the candidates it does not ship."""

import json

import skirmosim


def law_alternatives():
    """Every law entry of the ledger with the override texts of the candidates it does not ship
    (a law held in a record is its `arm`, or its `regime`)."""
    ledger = json.loads(skirmosim.EMBEDDED_CALIBRATION_JSON)
    out = []
    for section, entries in ledger.items():
        for key, entry in entries.items() if isinstance(entries, dict) else ():
            if not isinstance(entry, dict) or "candidates" not in entry:
                continue
            value = entry["value"]
            field = next((f for f in ("arm", "regime") if isinstance(value, dict) and f in value),
                         None)
            shipped = value[field] if field else value
            others = [json.dumps({**value, field: c} if field else c)
                      for c in entry["candidates"] if c != shipped]
            if others:
                out.append((f"{section}.{key}", others))
    return out
