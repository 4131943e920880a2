"""What every handle shares: closing, refusing use after close, and one
thread at a time."""

import threading

import pytest

import vorn


@pytest.fixture(params=["standardizer", "matcher", "index"])
def handle_and_use(request, names_spec, small_rules, catalogue):
    if request.param == "standardizer":
        return vorn.Standardizer(names_spec), lambda handle: handle.standardize("JOHN SMITH")
    if request.param == "matcher":
        return vorn.Matcher(*small_rules), lambda handle: handle.score({"LN": "SMITH"}, [{"LN": "SMITH"}])
    return vorn.Index.open(catalogue, "LAST", "w"), lambda handle: handle.insert("SMITH", 1)


def test_use_after_close_is_refused(handle_and_use):
    handle, use = handle_and_use
    with handle:
        use(handle)
        assert not handle.closed
    assert handle.closed
    with pytest.raises(vorn.ClosedHandleError, match="closed") as raised:
        use(handle)
    assert raised.value.family in ("standardizer", "matcher", "index")
    handle.close()


def test_a_second_thread_gets_an_error_not_a_crash(small_rules):
    candidates = [{"LN": "SMITH", "FN": "JOHN"}] * 30000
    busy = []
    with vorn.Matcher(*small_rules) as matcher:
        started = threading.Event()

        def long_call():
            started.set()
            try:
                matcher.score({"LN": "SMITH"}, candidates, comparisons=True)
            except vorn.HandleInUseError as error:
                busy.append(error)

        worker = threading.Thread(target=long_call)
        worker.start()
        started.wait()
        while worker.is_alive() and not busy:
            try:
                matcher.cutoff
            except vorn.HandleInUseError as error:
                busy.append(error)
        worker.join()
        assert busy and busy[0].family == "matcher"
        assert matcher.cutoff == 1000


def test_handles_in_different_threads_take_turns(names_spec, addresses_spec):
    names = ["JOHN SMITH", "MARY ANN JONES", "JOSE LUIS RODRIGUEZ"] * 50
    with vorn.Standardizer(names_spec) as alone:
        expected = [alone.standardize(name) for name in names]
    results = {}

    def standardize_all(key, spec, texts):
        with vorn.Standardizer(spec) as standardizer:
            results[key] = [standardizer.standardize(text) for text in texts]

    threads = [threading.Thread(target=standardize_all, args=(n, names_spec, names)) for n in range(3)]
    threads.append(threading.Thread(target=standardize_all, args=("addresses", addresses_spec, ["123 MAIN ST"] * 50)))
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert all(results[n] == expected for n in range(3))
    assert {result["SN"] for result in results["addresses"]} == {"MAIN"}
