import pytest

import skirmosim


def test_answers_embedded():
    assert skirmosim.card_table_source() == "embedded"
    # Nothing is cached between calls: each one is a whole load with the same answer.
    assert skirmosim.card_table_source() == "embedded"


def test_registered_after_the_embedded_texts():
    names = skirmosim.__all__
    at = names.index("card_table_source")
    assert names[at - 1] == "EMBEDDED_CARDS_JSON"
    assert names[at + 1] == "SNAPSHOT_FORMAT"


def test_signature_and_arguments():
    f = skirmosim.card_table_source
    assert f.__text_signature__ == "()"
    assert f.__name__ == "card_table_source"
    assert f.__module__ == "skirmosim"
    assert f.__doc__
    with pytest.raises(TypeError):
        f(1)
