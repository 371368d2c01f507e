"""The debug text's table of printable code points: generated from the Unicode character database,
and checked in as the generator writes it."""

import importlib.util
import shutil
import subprocess
import unicodedata

import pytest


@pytest.fixture(scope="module")
def gen(root):
    spec = importlib.util.spec_from_file_location(
        "debug_printable_gen", root / "tools" / "debug_printable_gen.py")
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    if unicodedata.unidata_version != module.UNICODE_VERSION:
        pytest.skip(f"the table is built from Unicode {module.UNICODE_VERSION}, this Python "
                    f"carries {unicodedata.unidata_version}")
    return module


def test_the_checked_in_table_is_what_the_generator_writes(gen, root):
    # The generator decides every code point from the database, so this holds for each of them.
    assert gen.render() == (root / "src" / "core" / "debug_printable.cpp").read_text(encoding="utf-8")


def perl_property(name):
    """A binary property as a set of code points, from Perl's own copy of the database."""
    script = ("use Unicode::UCD qw(prop_invlist); print Unicode::UCD::UnicodeVersion(), "
              "\"\\n\", join(',', prop_invlist($ARGV[0])), \"\\n\";")
    out = subprocess.run(["perl", "-e", script, name], capture_output=True, text=True, check=True)
    version, bounds = out.stdout.split("\n")[:2]
    bounds = [int(b) for b in bounds.split(",")]
    members = set()
    for k in range(0, len(bounds), 2):
        members.update(range(bounds[k], bounds[k + 1] if k + 1 < len(bounds) else 0x110000))
    return version, members


@pytest.mark.parametrize("name", ["White_Space", "Default_Ignorable_Code_Point",
                                  "Grapheme_Extend"])
def test_the_rebuilt_properties_match_a_full_copy_of_the_database(gen, name):
    if shutil.which("perl") is None:
        pytest.skip("no perl")
    try:
        version, members = perl_property(name)
    except subprocess.CalledProcessError:
        pytest.skip("perl without Unicode::UCD")
    if version != gen.UNICODE_VERSION:
        pytest.skip(f"perl carries Unicode {version}")
    test = {"White_Space": gen.white_space, "Default_Ignorable_Code_Point": gen.default_ignorable,
            "Grapheme_Extend": gen.grapheme_extend}[name]
    wrong = [hex(c) for c in range(0x110000) if test(c) != (c in members)]
    assert wrong == []
