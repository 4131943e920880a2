"""The standardizer handle: names and addresses into match-key fields,
text in and out as str, and its errors."""

import pytest

import vorn

NAMES = [
    ("John Smith", {"FN": "JOHN", "LN": "SMITH", "MN": "", "NP": ""}),
    ("SMITH, JOHN", {"FN": "JOHN", "LN": "SMITH"}),
    ("Mr. John Q. Smith Jr", {"NP": "MR", "FN": "JOHN", "MN": "Q", "LN": "SMITH", "SF": "JR"}),
    ("J. R. R. Tolkien", {"LN": "TOLKIEN"}),
]

ADDRESSES = [
    ("123 Main Street", {"HN": "123", "SN": "MAIN", "ST": "ST", "PD": ""}),
    ("4500 NORTH MAIN STREET", {"HN": "4500", "PD": "N", "SN": "MAIN", "ST": "ST"}),
    ("1600 Pennsylvania Avenue Northwest", {"HN": "1600", "SN": "PENNSYLVANIA", "ST": "AVE", "SD": "NW"}),
]


@pytest.mark.parametrize("text, expected", NAMES)
def test_names(names_spec, text, expected):
    with vorn.Standardizer(names_spec) as names:
        fields = names.standardize(text)
    assert set(fields) == set(names.field_names)
    assert {name: fields[name] for name in expected} == expected


@pytest.mark.parametrize("text, expected", ADDRESSES)
def test_addresses(addresses_spec, text, expected):
    with vorn.Standardizer(addresses_spec) as addresses:
        fields = addresses.standardize(text)
    assert {name: fields[name] for name in expected} == expected


def test_spellings_of_one_name_give_one_key(names_spec):
    with vorn.Standardizer(names_spec) as names:
        assert names.standardize("JOHN A SMITH") == names.standardize("John A. Smith")


def test_accented_text_is_the_same_as_its_windows_1252_spelling(plain_names_spec):
    with vorn.Standardizer(plain_names_spec) as names:
        utf8 = names.standardize("Zoë Ångström")
        assert utf8 == names.standardize("Zoë Ångström".encode("cp1252"))
        assert "Ö" in utf8["LN"] or "ö" in utf8["LN"]


def test_characters_the_code_page_lacks_become_latin_letters(plain_names_spec):
    with vorn.Standardizer(plain_names_spec) as names:
        assert names.standardize("Łukasz Nowak") == names.standardize("Lukasz Nowak")


def test_empty_text_gives_empty_fields(names_spec):
    with vorn.Standardizer(names_spec) as names:
        assert set(names.standardize("").values()) == {""}
        assert names.standardize("JOHN SMITH")["LN"] == "SMITH"


def test_a_field_two_dictionaries_share_is_named_by_its_dictionary(link_spec):
    record = "SANTIAGO, KIMBERLY R           19450628 6685 HILL TERRACE APARTMENT 13A"
    with vorn.Standardizer(link_spec) as people:
        fields = people.standardize(record)
    assert "usname.XT" in fields and "usaddr.XT" in fields and "XT" not in fields
    assert (fields["LN"], fields["HN"], fields["SN"], fields["UV"]) == ("SANTIAGO", "6685", "HILL", "13A")


def test_a_record_longer_than_the_standardizer_takes_is_refused(names_spec):
    with vorn.Standardizer(names_spec) as names:
        with pytest.raises(vorn.StandardizerError, match="longer than"):
            names.standardize("A" * 9000)
        with pytest.raises(vorn.StandardizerError, match="NUL"):
            names.standardize("JOHN\0SMITH")
        assert names.standardize("JOHN SMITH")["LN"] == "SMITH"


def test_a_missing_specification_is_an_error(tmp_path):
    with pytest.raises(vorn.StandardizerError, match="cannot open") as raised:
        vorn.Standardizer(tmp_path / "missing.stn")
    assert raised.value.family == "standardizer" and raised.value.code is None


def test_a_specification_that_does_not_compile_carries_the_library_message(tmp_path):
    spec = tmp_path / "broken.stn"
    spec.write_text("STANDARDIZE nowhere\n")
    with pytest.raises(vorn.StandardizerError) as raised:
        vorn.Standardizer(spec)
    assert "does not compile" in raised.value.message
    assert raised.value.library_message
    assert raised.value.library_message in str(raised.value)
