"""The matcher handle: ranking candidates, the comparisons behind a
weight, records given as text or as fields, and its errors."""

import pytest

import vorn

CASE = {"LN": "SMITH", "FN": "JOHN", "ZP": "12345"}
CANDIDATES = [
    {"LN": "JONES", "FN": "MARY", "ZP": "99999"},
    {"LN": "SMITH", "FN": "JOHN", "ZP": "12345"},
    {"LN": "SMITH", "FN": "JON", "ZP": "12345"},
    {"LN": "SMITH", "FN": "JOHN", "ZP": "12345"},
]


def test_ranks_the_candidates_best_first(small_rules):
    with vorn.Matcher(*small_rules) as matcher:
        scores = matcher.score(CASE, CANDIDATES)
        assert [score.position for score in scores] == [1, 3, 2, 0]
        assert scores[0].weight == scores[1].weight > scores[2].weight > scores[3].weight
        assert scores[0].weight >= matcher.cutoff == 1000
        assert [score.position for score in matcher.score(CASE, CANDIDATES, limit=2)] == [1, 3]
        assert matcher.score(CASE, []) == []


def test_comparisons_explain_each_weight(small_rules):
    with vorn.Matcher(*small_rules) as matcher:
        assert [(d.type, d.keys, d.variables) for d in matcher.definitions] == [
            ("CHAR", ("LN",), ("LAST",)), ("UNCERT", ("FN",), ("FIRST",)), ("CHAR", ("ZP",), ("ZIP",))]
        scores = matcher.score(CASE, CANDIDATES, comparisons=True)
        outcomes = {score.position: [c.outcome for c in score.comparisons] for score in scores}
        assert outcomes[1] == ["agreement"] * 3
        assert outcomes[0] == ["disagreement"] * 3
        assert outcomes[2] == ["agreement", "partial", "agreement"]
        for score in scores:
            assert sum(c.weight for c in score.comparisons) == score.weight
        assert matcher.score(CASE, CANDIDATES)[0].comparisons is None


def test_a_missing_value_weighs_as_missing(small_rules):
    with vorn.Matcher(*small_rules) as matcher:
        [score] = matcher.score({"LN": "SMITH", "FN": "JOHN"}, [CANDIDATES[1]], comparisons=True)
        assert [c.outcome for c in score.comparisons] == ["agreement", "agreement", "missing"]


def test_records_as_text_score_as_their_fields(small_rules):
    with vorn.Matcher(*small_rules) as matcher:
        texts = [matcher.record(candidate) for candidate in CANDIDATES]
        assert texts[1] == "SMITH       JOHN      12345" and len(texts[0]) == matcher.record_length
        assert matcher.score(matcher.record(CASE), texts) == matcher.score(CASE, CANDIDATES)


def test_the_link_example_finds_its_person(link_spec):
    record = "SANTIAGO, KIMBERLY R           19450628 6685 HILL TERRACE APARTMENT 13A"
    with vorn.Standardizer(link_spec) as people, \
            vorn.Matcher(link_spec.parent / "link.rules", link_spec.parent / "link.dct") as matcher:
        fields = {name: value for name, value in people.standardize(record).items() if "." not in name}
        other = dict(fields, LN="SANTOS", FN="KIM", HN="12")
        scores = matcher.score(dict(fields, BD="19450628"), [other, dict(fields, BD="19450628")])
        assert scores[0].position == 1 and scores[0].weight > scores[1].weight


@pytest.mark.parametrize("fields, error, code", [
    ({"QQ": "X"}, vorn.MatchKeyError, 6),
    ({"LN": "A" * 13}, vorn.MatchKeyError, None),
])
def test_a_bad_field_is_refused(small_rules, fields, error, code):
    with vorn.Matcher(*small_rules) as matcher:
        with pytest.raises(error) as raised:
            matcher.score(CASE, [fields])
        assert (raised.value.code, raised.value.family) == (code, "matchkey")
        assert matcher.score(CASE, CANDIDATES)[0].position == 1


def test_rules_that_do_not_load_carry_code_and_message(small_rules, tmp_path):
    rules = tmp_path / "bad.rules"
    rules.write_text("VAR LAST 1 12 S\nMATCH CHAR QQ LAST 0.9 0.01\n")
    with pytest.raises(vorn.MatcherError) as raised:
        vorn.Matcher(rules, small_rules[1])
    assert raised.value.family == "matcher" and isinstance(raised.value.code, int) and raised.value.code > 0
    assert "do not load" in raised.value.message and f"(code {raised.value.code})" in raised.value.message
    with pytest.raises(vorn.MatchKeyError, match="cannot open|does not load"):
        vorn.Matcher(small_rules[0], tmp_path / "missing.dct")
