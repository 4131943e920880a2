#!/usr/bin/env python3
"""Writes the data of the link example: made-up people in two files.

reference.txt holds PEOPLE people, one per line. input.txt holds COPIES of
them again, written down a second time the way people and clerks do it
(typos, nicknames, abbreviations spelled out, the name turned round, fields
left out, a move to a new address), mixed with NEW people that the reference
file does not know. truth.txt lists the true pairs as "input-line
reference-line", one per line. Everything is drawn from one seeded random
generator, so a seed always gives the same files.

Both files have the same fixed columns (1-based, inclusive):

    1- 30  name, as written ("JOHN A SMITH", "Smith, John", "DR MARY JONES JR")
   32- 39  date of birth, YYYYMMDD; blank when unknown
   41- 80  street address ("123 N MAIN ST APT 4B", "PO BOX 17")
   82-101  city
  103-104  state
  106-110  ZIP code

with a blank between each two fields, and no blanks after the last word.

Household members share a surname and an address, so that the reference
file has near neighbours that must not be linked.
"""

import argparse
import os
import random

GIVEN_NAMES = {
    "M": """JAMES JOHN ROBERT MICHAEL WILLIAM DAVID RICHARD JOSEPH THOMAS CHARLES
            CHRISTOPHER DANIEL MATTHEW ANTHONY MARK DONALD STEVEN PAUL ANDREW JOSHUA
            KENNETH KEVIN BRIAN GEORGE TIMOTHY RONALD EDWARD JASON JEFFREY RYAN
            JACOB GARY NICHOLAS ERIC JONATHAN STEPHEN LARRY JUSTIN SCOTT BRANDON
            BENJAMIN SAMUEL GREGORY ALEXANDER FRANK PATRICK RAYMOND JACK DENNIS JERRY
            TYLER AARON JOSE ADAM NATHAN HENRY DOUGLAS ZACHARY PETER KYLE
            WALTER ETHAN JEREMY HAROLD KEITH CHRISTIAN ROGER NOAH GERALD CARL
            TERRY SEAN AUSTIN ARTHUR LAWRENCE JESSE DYLAN BRYAN JOE JORDAN
            BILLY BRUCE ALBERT WILLIE GABRIEL LOGAN ALAN JUAN WAYNE ROY
            RALPH RANDY EUGENE VINCENT RUSSELL ELIJAH LOUIS BOBBY PHILIP JOHNNY""".split(),
    "F": """MARY PATRICIA JENNIFER LINDA ELIZABETH BARBARA SUSAN JESSICA SARAH KAREN
            LISA NANCY BETTY MARGARET SANDRA ASHLEY KIMBERLY EMILY DONNA MICHELLE
            CAROL AMANDA DOROTHY MELISSA DEBORAH STEPHANIE REBECCA SHARON LAURA CYNTHIA
            KATHLEEN AMY ANGELA SHIRLEY ANNA BRENDA PAMELA EMMA NICOLE HELEN
            SAMANTHA KATHERINE CHRISTINE DEBRA RACHEL CAROLYN JANET CATHERINE MARIA HEATHER
            DIANE RUTH JULIE OLIVIA JOYCE VIRGINIA VICTORIA KELLY LAUREN CHRISTINA
            JOAN EVELYN JUDITH MEGAN ANDREA CHERYL HANNAH JACQUELINE MARTHA GLORIA
            TERESA ANN SARA MADISON FRANCES KATHRYN JANICE JEAN ABIGAIL ALICE
            JULIA JUDY SOPHIA GRACE DENISE AMBER DORIS MARILYN DANIELLE BEVERLY
            ISABELLA THERESA DIANA NATALIE BRITTANY CHARLOTTE MARIE KAYLA ALEXIS LORI""".split(),
}

NICKNAMES = {
    "WILLIAM": ["BILL", "WILL", "BILLY"], "ROBERT": ["BOB", "ROB", "BOBBY"],
    "RICHARD": ["RICK", "DICK", "RICH"], "JAMES": ["JIM", "JIMMY"], "JOHN": ["JACK", "JOHNNY"],
    "MICHAEL": ["MIKE"], "THOMAS": ["TOM", "TOMMY"], "CHARLES": ["CHUCK", "CHARLIE"],
    "JOSEPH": ["JOE"], "DANIEL": ["DAN", "DANNY"], "ANTHONY": ["TONY"], "DAVID": ["DAVE"],
    "CHRISTOPHER": ["CHRIS"], "MATTHEW": ["MATT"], "STEVEN": ["STEVE"], "ANDREW": ["ANDY", "DREW"],
    "EDWARD": ["ED", "EDDIE", "TED"], "KENNETH": ["KEN"], "TIMOTHY": ["TIM"], "RONALD": ["RON"],
    "GREGORY": ["GREG"], "NICHOLAS": ["NICK"], "BENJAMIN": ["BEN"], "SAMUEL": ["SAM"],
    "ALEXANDER": ["ALEX"], "PATRICK": ["PAT"], "JONATHAN": ["JON"], "LAWRENCE": ["LARRY"],
    "ELIZABETH": ["LIZ", "BETH", "BETSY"], "MARGARET": ["MAGGIE", "PEGGY", "MEG"],
    "PATRICIA": ["PAT", "TRISH", "PATTY"], "JENNIFER": ["JEN", "JENNY"], "SUSAN": ["SUE"],
    "KATHERINE": ["KATE", "KATHY"], "CATHERINE": ["CATHY", "KATE"], "KATHLEEN": ["KATHY"],
    "DEBORAH": ["DEBBIE", "DEB"], "DEBRA": ["DEBBIE"], "REBECCA": ["BECKY"], "CHRISTINE": ["CHRIS"],
    "VICTORIA": ["VICKY", "TORI"], "SAMANTHA": ["SAM"], "ABIGAIL": ["ABBY"], "PAMELA": ["PAM"],
    "CYNTHIA": ["CINDY"], "JACQUELINE": ["JACKIE"], "THERESA": ["TERRI"], "JUDITH": ["JUDY"],
}

SURNAMES = """SMITH JOHNSON WILLIAMS BROWN JONES GARCIA MILLER DAVIS RODRIGUEZ MARTINEZ
    HERNANDEZ LOPEZ GONZALEZ WILSON ANDERSON THOMAS TAYLOR MOORE JACKSON MARTIN
    LEE PEREZ THOMPSON WHITE HARRIS SANCHEZ CLARK RAMIREZ LEWIS ROBINSON
    WALKER YOUNG ALLEN KING WRIGHT SCOTT TORRES NGUYEN HILL FLORES
    GREEN ADAMS NELSON BAKER HALL RIVERA CAMPBELL MITCHELL CARTER ROBERTS
    GOMEZ PHILLIPS EVANS TURNER DIAZ PARKER CRUZ EDWARDS COLLINS REYES
    STEWART MORRIS MORALES MURPHY COOK ROGERS GUTIERREZ ORTIZ MORGAN COOPER
    PETERSON BAILEY REED KELLY HOWARD RAMOS KIM COX WARD RICHARDSON
    WATSON BROOKS CHAVEZ WOOD JAMES BENNETT GRAY MENDOZA RUIZ HUGHES
    PRICE ALVAREZ CASTILLO SANDERS PATEL MYERS LONG ROSS FOSTER JIMENEZ
    POWELL JENKINS PERRY RUSSELL SULLIVAN BELL COLEMAN BUTLER HENDERSON BARNES
    GONZALES FISHER VASQUEZ SIMMONS ROMERO JORDAN PATTERSON ALEXANDER HAMILTON GRAHAM
    REYNOLDS GRIFFIN WALLACE MORENO WEST COLE HAYES BRYANT HERRERA GIBSON
    ELLIS TRAN MEDINA AGUILAR STEVENS MURRAY FORD CASTRO MARSHALL OWENS
    HARRISON FERNANDEZ MCDONALD WOODS WASHINGTON KENNEDY WELLS VARGAS HENRY CHEN
    FREEMAN WEBB TUCKER GUZMAN BURNS CRAWFORD OLSON SIMPSON PORTER HUNTER
    GORDON MENDEZ SILVA SHAW SNYDER MASON DIXON MUNOZ HUNT HICKS
    HOLMES PALMER WAGNER BLACK ROBERTSON BOYD ROSE STONE SALAZAR FOX
    WARREN MILLS MEYER RICE SCHMIDT GARZA DANIELS FERGUSON NICHOLS STEPHENS
    SOTO WEAVER RYAN GARDNER PAYNE GRANT DUNN KELLEY SPENCER HAWKINS
    ARNOLD PIERCE VAZQUEZ HANSEN PETERS SANTOS HART BRADLEY KNIGHT ELLIOTT
    CUNNINGHAM DUNCAN ARMSTRONG HUDSON CARROLL LANE RILEY ANDREWS ALVARADO RAY
    DELGADO BERRY PERKINS HOFFMAN JOHNSTON MATTHEWS PENA RICHARDS CONTRERAS WILLIS
    CARPENTER LAWRENCE SANDOVAL GUERRERO GEORGE CHAPMAN RIOS ESTRADA ORTEGA WATKINS
    GREENE NUNEZ WHEELER VALDEZ HARPER BURKE LARSON SANTIAGO MALDONADO MORRISON
    FRANKLIN CARLSON AUSTIN DOMINGUEZ CARR LAWSON JACOBS OBRIEN LYNCH SINGH""".split()

STREET_NAMES = """MAIN OAK PINE MAPLE CEDAR ELM WASHINGTON LAKE HILL PARK
    WALNUT SPRING NORTH RIDGE CHURCH WILLOW MILL SUNSET RAILROAD JACKSON
    CHERRY FRANKLIN HIGHLAND LINCOLN MADISON JEFFERSON MEADOW FOREST RIVER VIEW
    JOHNSON DOGWOOD ADAMS CENTER HICKORY BIRCH COLLEGE LOCUST PROSPECT ASH
    VALLEY SCHOOL BROAD UNION CHESTNUT GREEN SPRUCE ORCHARD POPLAR LAUREL
    MARKET ELIZABETH WATER FAIRVIEW MONROE HOLLY GROVE MAGNOLIA HARRISON BEECH""".split()

# Street types and directions as the postal service abbreviates them, with
# the words that people write out instead.
STREET_TYPES = [("ST", "STREET"), ("AVE", "AVENUE"), ("RD", "ROAD"), ("DR", "DRIVE"),
                ("LN", "LANE"), ("BLVD", "BOULEVARD"), ("CT", "COURT"), ("PL", "PLACE"),
                ("WAY", "WAY"), ("TER", "TERRACE"), ("CIR", "CIRCLE"), ("PKWY", "PARKWAY")]
DIRECTIONS = [("N", "NORTH"), ("S", "SOUTH"), ("E", "EAST"), ("W", "WEST"),
              ("NE", "NORTHEAST"), ("NW", "NORTHWEST"), ("SE", "SOUTHEAST"), ("SW", "SOUTHWEST")]
UNIT_TYPES = [("APT", "APARTMENT"), ("STE", "SUITE"), ("UNIT", "UNIT"), ("FL", "FLOOR")]

# Made-up places: a city, its state and the first three digits of its ZIP codes.
PLACES = [("SPRINGFIELD", "IL", "627"), ("FRANKLIN", "TN", "370"), ("GREENVILLE", "SC", "296"),
          ("BRISTOL", "CT", "060"), ("CLINTON", "IA", "527"), ("FAIRVIEW", "OR", "970"),
          ("SALEM", "MA", "019"), ("MADISON", "WI", "537"), ("GEORGETOWN", "TX", "786"),
          ("ARLINGTON", "VA", "222"), ("ASHLAND", "OH", "448"), ("BURLINGTON", "VT", "054"),
          ("MANCHESTER", "NH", "031"), ("MILTON", "FL", "325"), ("NEWPORT", "RI", "028"),
          ("OXFORD", "MS", "386"), ("RIVERSIDE", "CA", "925"), ("LEXINGTON", "KY", "405"),
          ("AURORA", "CO", "800"), ("COLUMBIA", "MO", "652"), ("DAYTON", "OH", "454"),
          ("DOVER", "DE", "199"), ("HUDSON", "NY", "125"), ("JACKSON", "MS", "392"),
          ("KINGSTON", "NY", "124"), ("LEBANON", "PA", "170"), ("MARION", "IN", "469"),
          ("PORTLAND", "ME", "041"), ("ROCHESTER", "MN", "559"), ("WINCHESTER", "VA", "226"),
          ("CAMBRIDGE", "MD", "216"), ("CHESTER", "PA", "190"), ("HAMILTON", "OH", "450"),
          ("MONROE", "LA", "712"), ("TROY", "NY", "121"), ("WARREN", "MI", "480")]

NAME_PREFIXES = ["MR", "MRS", "MS", "DR"]
NAME_SUFFIXES = ["JR", "SR", "II", "III"]

KEYBOARD_ROWS = ["QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"]

COLUMNS = [("name", 30), ("birth", 8), ("address", 40), ("city", 20), ("state", 2), ("zip", 5)]


def neighbours(letter):
    """The letters next to letter on a keyboard row."""
    for row in KEYBOARD_ROWS:
        at = row.find(letter)
        if at >= 0:
            return row[max(at - 1, 0):at] + row[at + 1:at + 2]
    return ""


def typo(rng, word):
    """word with one slip of the hand: a letter swapped, dropped, doubled or struck wrong."""
    if len(word) < 3:
        return word
    at = rng.randrange(1, len(word) - 1)
    kind = rng.randrange(4)
    if kind == 0:
        return word[:at] + word[at + 1] + word[at] + word[at + 2:]
    if kind == 1:
        return word[:at] + word[at + 1:]
    if kind == 2:
        return word[:at] + word[at] + word[at:]
    wrong = neighbours(word[at])
    return word[:at] + (rng.choice(wrong) if wrong else word[at]) + word[at + 1:]


def digit_typo(rng, digits):
    """digits with one digit replaced."""
    if not digits:
        return digits
    at = rng.randrange(len(digits))
    return digits[:at] + str((int(digits[at]) + rng.randrange(1, 10)) % 10) + digits[at + 1:]


def ordinal(number):
    suffix = {1: "ST", 2: "ND", 3: "RD"}.get(number % 10, "TH")
    if 10 <= number % 100 <= 20:
        suffix = "TH"
    return f"{number}{suffix}"


def new_address(rng):
    """A street address, its place and its ZIP code."""
    place = rng.choice(PLACES)
    zip_code = place[2] + f"{rng.randrange(100):02d}"
    if rng.random() < 0.04:
        return {"box": str(rng.randrange(1, 3000)), "place": place, "zip": zip_code}
    number = str(rng.choice([rng.randrange(1, 100), rng.randrange(100, 1000), rng.randrange(1000, 20000)]))
    street = ordinal(rng.randrange(1, 60)) if rng.random() < 0.15 else rng.choice(STREET_NAMES)
    address = {"number": number, "street": street, "type": rng.choice(STREET_TYPES),
               "pre": rng.choice(DIRECTIONS[:4]) if rng.random() < 0.15 else None,
               "post": rng.choice(DIRECTIONS) if rng.random() < 0.04 else None,
               "unit": None, "place": place, "zip": zip_code}
    if rng.random() < 0.02:
        address["number"] += " 1/2"
    if rng.random() < 0.25:
        unit_number = str(rng.randrange(1, 40)) + (rng.choice("ABCD") if rng.random() < 0.3 else "")
        address["unit"] = (rng.choice(UNIT_TYPES), unit_number)
    return address


def new_person(rng, surname=None, address=None):
    sex = rng.choice("MF")
    year = rng.randrange(1930, 2006)
    return {"sex": sex, "first": rng.choice(GIVEN_NAMES[sex]),
            "middle": rng.choice(GIVEN_NAMES[sex]) if rng.random() < 0.6 else "",
            "last": surname or rng.choice(SURNAMES),
            "prefix": rng.choice(NAME_PREFIXES) if rng.random() < 0.05 else "",
            "suffix": rng.choice(NAME_SUFFIXES) if sex == "M" and rng.random() < 0.05 else "",
            "birth": f"{year}{rng.randrange(1, 13):02d}{rng.randrange(1, 29):02d}",
            "address": address or new_address(rng)}


def reference_people(rng, count):
    """count people; some live together under one surname."""
    people = []
    while len(people) < count:
        head = new_person(rng)
        people.append(head)
        for _ in range(rng.choice([0, 0, 0, 1, 1, 2])):
            if len(people) < count:
                people.append(new_person(rng, head["last"], head["address"]))
    rng.shuffle(people)
    return people


class Writing:
    """How one clerk writes a person down: the choices between the forms."""

    def __init__(self, rng, careful):
        self.rng = rng
        self.careful = careful

    def chance(self, probability):
        return not self.careful and self.rng.random() < probability


def name_text(person, writing):
    first, middle, last = person["first"], person["middle"], person["last"]
    if writing.chance(0.12) and first in NICKNAMES:
        first = writing.rng.choice(NICKNAMES[first])
    if writing.chance(0.08):
        first = typo(writing.rng, first)
    if writing.chance(0.07):
        last = typo(writing.rng, last)
    if middle and writing.chance(0.3):
        middle = middle[0] if writing.rng.random() < 0.7 else ""
    elif middle and not writing.careful:
        middle = middle[0]
    prefix = person["prefix"] if not writing.chance(0.5) else ""
    suffix = person["suffix"] if not writing.chance(0.3) else ""
    if writing.chance(0.2):
        text = " ".join(part for part in [last + ",", first, middle, suffix] if part)
    else:
        text = " ".join(part for part in [prefix, first, middle, last, suffix] if part)
    return text


def street_text(address, writing):
    if "box" in address:
        return ("P O BOX " if writing.chance(0.3) else "PO BOX ") + address["box"]
    number = address["number"]
    if writing.chance(0.03):
        number = digit_typo(writing.rng, number.split(" ")[0]) + number[len(number.split(" ")[0]):]
    street = address["street"]
    if writing.chance(0.04) and not street[0].isdigit():
        street = typo(writing.rng, street)
    spelled = writing.chance(0.25)
    parts = [number]
    if address["pre"]:
        parts.append(address["pre"][1 if spelled else 0])
    parts += [street, address["type"][1 if spelled else 0]]
    if address["post"]:
        parts.append(address["post"][1 if spelled else 0])
    if address["unit"] and not writing.chance(0.2):
        unit_type, unit_number = address["unit"]
        if writing.chance(0.3):
            parts.append("#" + unit_number)
        else:
            parts += [unit_type[1 if spelled else 0], unit_number]
    return " ".join(parts)


def birth_text(birth, writing):
    if writing.chance(0.04):
        return ""
    if writing.chance(0.03) and int(birth[6:8]) <= 12:
        return birth[:4] + birth[6:8] + birth[4:6]
    if writing.chance(0.04):
        return digit_typo(writing.rng, birth)
    return birth


def record_text(person, writing, case):
    address = person["address"]
    city, state = address["place"][0], address["place"][1]
    if writing.chance(0.04):
        city = typo(writing.rng, city)
    zip_code = "" if writing.chance(0.03) else address["zip"]
    if zip_code and writing.chance(0.03):
        zip_code = digit_typo(writing.rng, zip_code)
    fields = {"name": name_text(person, writing), "birth": birth_text(person["birth"], writing),
              "address": street_text(address, writing), "city": city, "state": state, "zip": zip_code}
    line = " ".join(case(fields[column])[:width].ljust(width) for column, width in COLUMNS)
    return line.rstrip()


def upper(text):
    return text


def title(text):
    return " ".join(word.capitalize() for word in text.split(" "))


def lower(text):
    return text.lower()


def copy_of(rng, person):
    """The person as a second clerk knows them: perhaps moved, perhaps married."""
    copy = dict(person)
    if rng.random() < 0.07:
        copy["address"] = new_address(rng)
    if person["sex"] == "F" and rng.random() < 0.03:
        copy["last"] = rng.choice(SURNAMES)
    return copy


def generate(seed, people, copies, new):
    rng = random.Random(seed)
    reference = reference_people(rng, people)
    reference_lines = [record_text(person, Writing(rng, True), upper) for person in reference]

    copied = rng.sample(range(people), copies)
    entries = [(copy_of(rng, reference[at]), at + 1) for at in copied]
    entries += [(new_person(rng), None) for _ in range(new)]
    rng.shuffle(entries)
    input_lines, truth = [], []
    for line_number, (person, reference_line) in enumerate(entries, start=1):
        case = rng.choices([upper, title, lower], weights=[6, 3, 1])[0]
        input_lines.append(record_text(person, Writing(rng, False), case))
        if reference_line is not None:
            truth.append(f"{line_number} {reference_line}")
    return reference_lines, input_lines, truth


def csv_rows(prefix, lines):
    """The fixed-column lines as CSV rows with an id, under a header."""
    import csv
    import io
    out = io.StringIO()
    writer = csv.writer(out, lineterminator="\n")
    writer.writerow(["id"] + [column for column, _ in COLUMNS])
    for number, line in enumerate(lines, start=1):
        fields, start = [], 0
        for _, width in COLUMNS:
            fields.append(line[start:start + width].strip())
            start += width + 1
        writer.writerow([f"{prefix}{number}"] + fields)
    return out.getvalue().splitlines()


def write_csv(folder, reference, input_lines, truth):
    """The three files as CSV with ids: I1... for input, R1... for reference."""
    write_lines(os.path.join(folder, "reference.csv"), csv_rows("R", reference), "utf-8")
    write_lines(os.path.join(folder, "input.csv"), csv_rows("I", input_lines), "utf-8")
    pairs = ["input_id,reference_id"] + [f"I{pair.split()[0]},R{pair.split()[1]}" for pair in truth]
    write_lines(os.path.join(folder, "truth.csv"), pairs, "utf-8")


def write_lines(path, lines, encoding="cp1252"):
    with open(path, "w", encoding=encoding, newline="\n") as out:
        out.write("".join(line + "\n" for line in lines))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--seed", type=int, default=1808, help="seed of the random generator (default 1808)")
    parser.add_argument("--people", type=int, default=1500, help="people in the reference file (default 1500)")
    parser.add_argument("--copies", type=int, default=700, help="of them written again in the input (default 700)")
    parser.add_argument("--new", type=int, default=300, help="people in the input only (default 300)")
    parser.add_argument("--out", default=os.path.dirname(os.path.abspath(__file__)),
                        help="folder to write the three files to (default: this script's folder)")
    parser.add_argument("--csv", action="store_true",
                        help="write reference.csv, input.csv and truth.csv (with ids and a header) instead")
    options = parser.parse_args()
    if not 0 <= options.copies <= options.people:
        parser.error("--copies must lie between 0 and --people")
    reference, input_lines, truth = generate(options.seed, options.people, options.copies, options.new)
    if options.csv:
        write_csv(options.out, reference, input_lines, truth)
        return
    write_lines(os.path.join(options.out, "reference.txt"), reference)
    write_lines(os.path.join(options.out, "input.txt"), input_lines)
    write_lines(os.path.join(options.out, "truth.txt"), truth)


if __name__ == "__main__":
    main()
