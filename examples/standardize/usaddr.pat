usaddr.pat - pattern rules for US street addresses (the first line is never compiled)
;
; How this file works
; -------------------
; The standardizer cuts the address into tokens and gives every token a
; class: the letter that usaddr.cls gives its word (T street type, D
; direction, U and V unit types, P, B and R for boxes and routes), ? for a
; word of letters that the table does not know, ^ for a number, > for
; 4B-like words (digits, then letters), < for B2-like words; a separator
; such as - / # is a token of its own with itself as class.
;
; A pattern line lists operands separated by |, one class each; the
; indented action lines below it run when the pattern matches.  [1] is the
; first operand, [2] the second ...; {XY} is field XY of usaddr.dct.
; The patterns are tried once each, from the top; after a match the next
; pattern is tried.
;
; Every rule that places tokens in the key retypes them to the null class
; 0 ("RETYPE [1] 0").  Tokens of class 0 are invisible to all later
; patterns, so the address is taken apart piece by piece: first the units,
; boxes and routes, which may stand anywhere; then the house number at the
; start; then the street.  Once the street is placed, the subroutine
; finish at the end of the file hands whatever no rule placed to the
; field XT.
;
; Qualifiers used below:
;   *A      the pattern floats: A may be found at any token, not only at
;           the first one
;   A = "X" value test: the token's text or abbreviation must be X (or
;           one of a list: = "X", "Y")
;   A[...]  condition on the token
;   !A      any class but A
;   +       one unknown word (where ? takes a whole run of them)
;   &       any one token
;   $       the end of the address: no token may follow
;   **      all the tokens left
; Actions: COPY copies the token's text (COPY_S keeps the blanks between
; the words of a run, COPY_A takes the standard abbreviation); (n) and (-c)
; take the leading digits and the trailing letters of a text; CONCAT
; appends; RETYPE gives tokens a new class (and text); CONVERT looks a value
; up in a convert table; CALL runs a subroutine (\SUB ... \END_SUB) and
; EXIT ends the record.  Names in lower case (street, rest) are user
; variables.
;
; The post actions run when the rules are done with a record (EXIT
; included): here they code the street name for sounding alike.
\POST_START
SOUNDEX {SN} {SX}
\POST_END

;======================================================================
; 1. Units: they may stand anywhere, so these patterns float.
;======================================================================

; 3RD FL, 2ND FLOOR: the number of a floor may come first.
*> | U = "FL"
    COPY [1](n) {UV}
    COPY_A [2] {UT}
    RETYPE [1] 0
    RETYPE [2] 0

; APT # 4, STE #210
*U | \# | &
    COPY_A [1] {UT}
    COPY [3] {UV}
    RETYPE [1] 0
    RETYPE [2] 0
    RETYPE [3] 0

; APT 4B, SUITE 200, UNIT C, BLDG 7, FL 3
*U | &
    COPY_A [1] {UT}
    COPY [2] {UV}
    RETYPE [1] 0
    RETYPE [2] 0

; # 12 without a unit type: the # is the type.
*\# | &
    COPY "#" {UT}
    COPY [2] {UV}
    RETYPE [1] 0
    RETYPE [2] 0

; REAR, BSMT, PH: unit types without a number.
*V
    COPY_A [1] {UT}
    RETYPE [1] 0

;======================================================================
; 2. Rural routes and post-office boxes.
;======================================================================

; RR 2 BOX 15, HC 1 BOX 40, RFD 3 BOX 7
*R | ^ | B | &
    COPY_A [1] {RT}
    COPY [2] {RN}
    COPY [4] {BX}
    RETYPE [1] 0
    RETYPE [2] 0
    RETYPE [3] 0
    RETYPE [4] 0

; RURAL ROUTE 2 BOX 15
*R | T = "RTE" | ^ | B | &
    COPY_A [1] {RT}
    COPY [3] {RN}
    COPY [5] {BX}
    RETYPE [1] 0
    RETYPE [2] 0
    RETYPE [3] 0
    RETYPE [4] 0
    RETYPE [5] 0

; RR2 BOX 15: type and number in one word.  The condition looks at the
; first two characters of the token.
*<[(1:2) = "RR"] | B | &
    COPY "RR" {RT}
    COPY [1](-n) {RN}
    COPY [3] {BX}
    RETYPE [1] 0
    RETYPE [2] 0
    RETYPE [3] 0

; ROUTE 3 BOX 22: a route with a box is a rural route.
*T = "RTE" | ^ | B | &
    COPY "RR" {RT}
    COPY [2] {RN}
    COPY [4] {BX}
    RETYPE [1] 0
    RETYPE [2] 0
    RETYPE [3] 0
    RETYPE [4] 0

; RURAL ROUTE 2, RR 2, RR2: routes without a box.
*R | T = "RTE" | ^
    COPY_A [1] {RT}
    COPY [3] {RN}
    RETYPE [1] 0
    RETYPE [2] 0
    RETYPE [3] 0

*R | ^
    COPY_A [1] {RT}
    COPY [2] {RN}
    RETYPE [1] 0
    RETYPE [2] 0

*<[(1:2) = "RR"]
    COPY "RR" {RT}
    COPY [1](-n) {RN}
    RETYPE [1] 0

; PO BOX 123 (P.O. BOX: the full stops are stripped)
*P | B | &
    COPY [3] {BX}
    RETYPE [1] 0
    RETYPE [2] 0
    RETYPE [3] 0

; P O BOX 123: two one-letter words, tested by their text.
*+ = "P" | + = "O" | B | &
    COPY [4] {BX}
    RETYPE [1] 0
    RETYPE [2] 0
    RETYPE [3] 0
    RETYPE [4] 0

; POST OFFICE BOX 123
*+ = "POST" | + = "OFFICE" | B | &
    COPY [4] {BX}
    RETYPE [1] 0
    RETYPE [2] 0
    RETYPE [3] 0
    RETYPE [4] 0

; BOX 123, POB 123, POBOX 123
*B | &
    COPY [2] {BX}
    RETYPE [1] 0
    RETYPE [2] 0

;======================================================================
; 3. The house number: the first token left.  These patterns do not
;    float, so they match at the start only.
;======================================================================

; 123-125 MAIN ST: a range of house numbers.
^ | - | ^
    COPY [1] {HN}
    COPY [3] {HR}
    RETYPE [1] 0
    RETYPE [2] 0
    RETYPE [3] 0

; 123 1/2 MAIN ST: a fraction after the house number.
^ | ^ | / | ^
    COPY [1] {HN}
    COPY [2] {HS}
    CONCAT "/" {HS}
    CONCAT [4] {HS}
    RETYPE [1] 0
    RETYPE [2] 0
    RETYPE [3] 0
    RETYPE [4] 0

; 123A MAIN ST, 618A PARK ST: a letter after the house number.  Not 5TH
; AVE, where the word ends like an ordinal and is a numbered street with
; no house number: the condition looks at the last two characters.
>[(-2:-1) != "ST" & (-2:-1) != "ND" & (-2:-1) != "RD" & (-2:-1) != "TH"]
    COPY [1](n) {HN}
    COPY [1](-c) {HS}
    RETYPE [1] 0

; 123 MAIN ST
^
    COPY [1] {HN}
    RETYPE [1] 0

;======================================================================
; 4. Street words that are part of the name.  These patterns give such
;    words the class ? of name words and place nothing yet.
;======================================================================

; ST JAMES PL, MT VERNON AVE, FT WORTH BLVD: before a name that has a
; type of its own, ST, MT and FT stand for SAINT, MOUNT and FORT.
*T = "ST" | ? | T
    RETYPE [1] ? "SAINT"

*T = "MT" | ? | T
    RETYPE [1] ? "MOUNT"

*T = "FT" | ? | T
    RETYPE [1] ? "FORT"

; LAKE SHORE DR, GLEN ECHO RD: any other type there is a name word too.
*T | ? | T
    RETYPE [1] ?

; PARK AVE, FOREST HILL RD: of types in a row only the last is the type.
; The rule stands twice for three types in a row.
*T | T
    RETYPE [1] ?

*T | T
    RETYPE [1] ?

; 5TH AVE, W 42ND ST: a numbered street.
*> | T
    RETYPE [1] ?

; N ST, EAST ST NW: a direction just before the final type is the name.
*D | T | D | $
    RETYPE [1] ?

*D | T | $
    RETYPE [1] ?

; 12 PARK: a type alone is the name.
T | $
    RETYPE [1] ?

;======================================================================
; 5. The street.  Longer forms first, so that N MAIN ST E is not taken
;    for N MAIN ST.
;======================================================================

; HWY 9, ROUTE 66: a road type and a number are the name together.  The
; value test names the types that are so used; the user variable street
; collects the words with blanks between them.
T = "HWY", "RTE", "RD", "FWY", "EXPY", "TPKE" | ^
    COPY_A [1] street
    CONCAT " " street
    CONCAT [2] street
    COPY street {SN}
    RETYPE [1] 0
    RETYPE [2] 0
    CALL finish
    EXIT

; US HWY 1, COUNTY RD 12, OLD HWY 9
? | T = "HWY", "RTE", "RD", "FWY", "EXPY", "TPKE" | ^
    COPY_S [1] street
    CONCAT " " street
    CONCAT_A [2] street
    CONCAT " " street
    CONCAT [3] street
    COPY street {SN}
    RETYPE [1] 0
    RETYPE [2] 0
    RETYPE [3] 0
    CALL finish
    EXIT

; N HWY 9
D | T = "HWY", "RTE", "RD", "FWY", "EXPY", "TPKE" | ^
    COPY_A [1] {PD}
    COPY_A [2] street
    CONCAT " " street
    CONCAT [3] street
    COPY street {SN}
    RETYPE [1] 0
    RETYPE [2] 0
    RETYPE [3] 0
    CALL finish
    EXIT

; AVENUE B, AVENUE OF THE AMERICAS: a type before the name and none after.
; CONCAT of an operand joins its words without blanks, so the words go
; through COPY_S into the variable rest first.
T | ?
    COPY_A [1] street
    CONCAT " " street
    COPY_S [2] rest
    CONCAT rest street
    COPY street {SN}
    RETYPE [1] 0
    RETYPE [2] 0
    CALL finish
    EXIT

; N MAIN ST E
D | ? | T | D
    COPY_A [1] {PD}
    COPY_S [2] {SN}
    COPY_A [3] {ST}
    COPY_A [4] {SD}
    RETYPE [1] 0
    RETYPE [2] 0
    RETYPE [3] 0
    RETYPE [4] 0
    CALL finish
    EXIT

; N MAIN ST
D | ? | T
    COPY_A [1] {PD}
    COPY_S [2] {SN}
    COPY_A [3] {ST}
    RETYPE [1] 0
    RETYPE [2] 0
    RETYPE [3] 0
    CALL finish
    EXIT

; MAIN ST NW
? | T | D
    COPY_S [1] {SN}
    COPY_A [2] {ST}
    COPY_A [3] {SD}
    RETYPE [1] 0
    RETYPE [2] 0
    RETYPE [3] 0
    CALL finish
    EXIT

; MARTIN LUTHER KING JR BLVD: ? takes the whole run of name words.
? | T
    COPY_S [1] {SN}
    COPY_A [2] {ST}
    RETYPE [1] 0
    RETYPE [2] 0
    CALL finish
    EXIT

; N BROADWAY
D | ?
    COPY_A [1] {PD}
    COPY_S [2] {SN}
    RETYPE [1] 0
    RETYPE [2] 0
    CALL finish
    EXIT

; BROADWAY E
? | D
    COPY_S [1] {SN}
    COPY_A [2] {SD}
    RETYPE [1] 0
    RETYPE [2] 0
    CALL finish
    EXIT

; BROADWAY
?
    COPY_S [1] {SN}
    RETYPE [1] 0
    CALL finish
    EXIT

;======================================================================
; No street at all (PO BOX 12, RR 2 BOX 15): finish all the same.
;======================================================================
**
    CALL finish

;======================================================================
; The subroutine finish runs once the street is placed.  Its pattern
; takes what no rule placed and hands it to XT; then street names written
; as ordinal words become numbers (FIRST -> 1ST) through ordinals.tbl.
; The EXIT after each CALL ends the record when finish returns, so that no
; later street rule sees the words left over (123 MAIN ST CHICAGO must
; not become the street CHICAGO).
;======================================================================
\SUB finish
**
    COPY_S [1] {XT}
    CONVERT {SN} @ordinals.tbl
\END_SUB
