#!/usr/bin/env python3
"""Writes one file of made-up people with duplicates, for timing dedupe runs.

records.csv holds RECORDS records (id, name, birth, street, city, state,
zip): people of the link example's generator (examples/link/generate.py),
and for a share of them (--duplicates, 0.2 by default) a second record
written down the way a second clerk would, at a random place in the file.
truth.csv gives each record's person (id,entity), so that every two
records of one person are a true pair. One seed always gives the same files.
"""

import argparse
import csv
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples", "link"))
import generate as people  # noqa: E402  (the link example's generator)


def fields_of(person, writing):
    address = person["address"]
    zip_code = "" if writing.chance(0.03) else address["zip"]
    return [people.name_text(person, writing), people.birth_text(person["birth"], writing),
            people.street_text(address, writing), address["place"][0], address["place"][1], zip_code]


def generate(seed, records, duplicates):
    rng = random.Random(seed)
    copies = int(records * duplicates)
    persons = people.reference_people(rng, records - copies)
    entries = [(person, number) for number, person in enumerate(persons, start=1)]
    for number in rng.sample(range(1, len(persons) + 1), copies):
        entries.append((people.copy_of(rng, persons[number - 1]), number))
    rng.shuffle(entries)
    rows, truth = [], []
    for record, (person, number) in enumerate(entries, start=1):
        careful = rng.random() < 0.5
        rows.append([str(record)] + fields_of(person, people.Writing(rng, careful)))
        truth.append([str(record), f"P{number}"])
    return rows, truth


def write_rows(path, header, rows):
    with open(path, "w", encoding="utf-8", newline="") as out:
        writer = csv.writer(out, lineterminator="\n")
        writer.writerow(header)
        writer.writerows(rows)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--seed", type=int, default=1808, help="seed of the random generator (default 1808)")
    parser.add_argument("--records", type=int, default=100000, help="records in the file (default 100000)")
    parser.add_argument("--duplicates", type=float, default=0.2,
                        help="the share of records that are a second record of a person (default 0.2)")
    parser.add_argument("--out", default=".", help="folder to write records.csv and truth.csv to (default: here)")
    options = parser.parse_args()
    if not 0 <= options.duplicates < 1:
        parser.error("--duplicates must lie between 0 and 1")
    rows, truth = generate(options.seed, options.records, options.duplicates)
    write_rows(os.path.join(options.out, "records.csv"), ["id", "name", "birth", "street", "city", "state", "zip"], rows)
    write_rows(os.path.join(options.out, "truth.csv"), ["id", "entity"], truth)


if __name__ == "__main__":
    main()
