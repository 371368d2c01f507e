import json

import skirmosim


def test_territory_model_is_read_through_the_shipped_calibration():
    assert skirmosim.TERRITORY_MODEL == "enemy_tower_no_deploy_rects"
    assert skirmosim.Battle.territory_model() == skirmosim.TERRITORY_MODEL
    assert skirmosim.Battle.territory_model.__text_signature__ == "()"


def test_territory_model_is_the_last_attribute():
    assert skirmosim.__all__[-4:] == [
        "SNAPSHOT_FORMAT", "HAND_SIZE", "ABILITY_BUTTONS", "TERRITORY_MODEL",
    ]


def test_the_exported_ledger_states_the_model():
    ledger = json.loads(skirmosim.EMBEDDED_CALIBRATION_JSON)
    assert ledger["arena"]["TERRITORY_MODEL"]["value"] == skirmosim.TERRITORY_MODEL
