"""The index handle: keys stored and found again across closing, the modes
of opening, queries and their errors."""

import pytest

import vorn


def test_round_trip(catalogue):
    with vorn.Index.open(catalogue, "LAST", "w") as last:
        for pointer, key in enumerate(["SMITH", "JONES", "SMITH", "NÚÑEZ", "SMITH"], start=1):
            last.insert(key, pointer)
        last.insert("SMITH", 1)
        assert list(last.query("SMITH")) == [1, 3, 5]
    with vorn.Index.open(catalogue, "LAST") as last:
        assert list(last.query("SMITH")) == [1, 3, 5]
        assert list(last.query("SMITH | JONES")) == [1, 2, 3, 5]
        assert list(last.query("NÚÑEZ")) == [4]
        assert list(last.query("BROWN")) == []
        assert list(last.query("SMITH", limit=2)) == [1, 3]


def test_modes_keep_or_empty_what_is_stored(catalogue):
    with vorn.Index.open(catalogue, "LAST", "w") as last:
        last.insert("SMITH", 1)
    with vorn.Index.open(catalogue, "LAST", "a") as last:
        last.insert("SMITH", 2)
        last.flush()
        assert list(last.query("SMITH")) == [1, 2]
    with vorn.Index.open(catalogue, "ZIP", "w") as zips:
        zips.insert("12345", 9)
    with vorn.Index.open(catalogue, "LAST", "w") as last:
        assert list(last.query("SMITH")) == []
    with vorn.Index.open(catalogue, "ZIP") as zips:
        assert list(zips.query("12345")) == [9]


def test_an_index_open_for_reading_refuses_inserts(catalogue):
    with vorn.Index.open(catalogue, "LAST", "w") as last:
        last.insert("SMITH", 1)
    with vorn.Index.open(catalogue, "LAST") as last:
        with pytest.raises(vorn.IndexFileError, match="reading only"):
            last.insert("JONES", 2)
        assert list(last.query("JONES")) == []


@pytest.mark.parametrize("name, mode, match, code", [
    ("LAST", "r", "not been built", None),
    ("NOPE", "a", "not found in cross reference", 3),
])
def test_opening_what_is_not_there_is_an_error(catalogue, name, mode, match, code):
    with pytest.raises(vorn.IndexFileError, match=match) as raised:
        vorn.Index.open(catalogue, name, mode)
    assert (raised.value.code, raised.value.family) == (code, "index")


def test_bad_arguments_are_refused(catalogue):
    with pytest.raises(ValueError, match="mode"):
        vorn.Index.open(catalogue, "LAST", "x")
    with vorn.Index.open(catalogue, "LAST", "w") as last:
        for pointer in (0, 2**31):
            with pytest.raises(ValueError, match="record pointer"):
                last.insert("SMITH", pointer)
        with pytest.raises(vorn.IndexFileError, match="does not parse"):
            list(last.query("SMITH & ("))
        last.insert("SMITH", 2**31 - 1)
        assert list(last.query("SMITH")) == [2**31 - 1]


def test_a_refused_key_is_not_called_damage(catalogue):
    with vorn.Index.open(catalogue, "LAST", "w") as last:
        with pytest.raises(ValueError, match="empty key"):
            last.insert("", 1)
        with pytest.raises(vorn.IndexFileError, match="more than 83") as raised:
            last.insert("K" * 300, 1)
        assert raised.value.code == 12 and "damaged" not in str(raised.value)
        last.insert("SMITH", 2)
        assert list(last.query("SMITH")) == [2]
