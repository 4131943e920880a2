usname.pat - pattern rules for personal names (the first line is never compiled)
;
; How this file works
; -------------------
; The name is cut into tokens and every token gets a class: the letter
; that usname.cls gives its word (P prefix, S suffix, L particle, I
; initial, F given name), or ? for a word that the table does not know.
; The comma stays a token of its own (usname.stn keeps it off the strip
; list): it tells LAST, FIRST from FIRST LAST.
;
; As in usaddr.pat, every rule that places tokens retypes them to the null
; class 0, which hides them from all later patterns: first hyphenated
; words and particles are joined, then titles and suffixes are taken out
; wherever they stand, and what is left is the name itself, placed by the
; number of its words.  Given names are told apart from last names by
; their place, not by the table, because so many last names are given
; names too (JOHN THOMAS); the table gives the standard form FS.
;
; Qualifiers and actions are those of usaddr.pat; \, is the comma (a
; backslash makes any character a class).  Names in lower case (joined,
; rest, middle, suffix) are user variables.
;
; The post actions run when the rules are done with a record: here they
; code the last name for sounding alike, forwards and backwards.
\POST_START
SOUNDEX {LN} {LS}
RSOUNDEX {LN} {LR}
\POST_END

;======================================================================
; 1. Words that belong together become one token.
;======================================================================

; SMITH-JONES, JEAN-PAUL: a hyphenated name is one word.  The joined word
; is its own standard form.
*+ | - | &
    COPY [1] joined
    CONCAT "-" joined
    CONCAT [3] joined
    RETYPE [1] ? joined joined
    RETYPE [2] 0
    RETYPE [3] 0

*F | - | &
    COPY [1] joined
    CONCAT "-" joined
    CONCAT [3] joined
    RETYPE [1] ? joined joined
    RETYPE [2] 0
    RETYPE [3] 0

; VAN DYKE, VON NEUMANN, ST JAMES: a particle joins what follows it.
; DE LA CRUZ has two: the rule stands twice, and the first time joins
; LA CRUZ, the second DE LA CRUZ.
*L | !L
    COPY_S [2] rest
    COPY [1] joined
    CONCAT " " joined
    CONCAT rest joined
    RETYPE [1] ? joined joined
    RETYPE [2] 0

*L | !L
    COPY_S [2] rest
    COPY [1] joined
    CONCAT " " joined
    CONCAT rest joined
    RETYPE [1] ? joined joined
    RETYPE [2] 0

;======================================================================
; 2. Titles and suffixes, wherever they stand.
;======================================================================

; REV DR: of two titles the first is kept.
*P | P
    COPY_A [1] {NP}
    RETYPE [1] 0
    RETYPE [2] 0

; DR, MRS, PROFESSOR
*P
    COPY_A [1] {NP}
    RETYPE [1] 0

; JR MD: two suffixes are kept together.
*S | S
    COPY_A [1] suffix
    CONCAT " " suffix
    CONCAT_A [2] suffix
    COPY suffix {SF}
    RETYPE [1] 0
    RETYPE [2] 0

; JR, SENIOR, III, PHD
*S
    COPY_A [1] {SF}
    RETYPE [1] 0

;======================================================================
; 3. LAST, FIRST: all before the comma is the last name.
;======================================================================

; SMITH, JOHN A
** | \, | & | & | $
    COPY_S [1] {LN}
    COPY [3] {FN}
    COPY_A [3] {FS}
    COPY [4] {MN}
    RETYPE [1] 0
    RETYPE [2] 0
    RETYPE [3] 0
    RETYPE [4] 0

; SMITH, JOHN
** | \, | & | $
    COPY_S [1] {LN}
    COPY [3] {FN}
    COPY_A [3] {FS}
    RETYPE [1] 0
    RETYPE [2] 0
    RETYPE [3] 0

; A comma anywhere else tells nothing.
*\,
    RETYPE [1] 0

;======================================================================
; 4. FIRST [MIDDLE] LAST, by the number of words left.  These patterns do
;    not float: they start at the first token left and $ makes them end
;    at the last one.
;======================================================================

; JOHN RONALD REUEL TOLKIEN, J R R TOLKIEN: two middle names.
& | & | & | & | $
    COPY [1] {FN}
    COPY_A [1] {FS}
    COPY [2] middle
    CONCAT " " middle
    CONCAT [3] middle
    COPY middle {MN}
    COPY [4] {LN}
    RETYPE [1] 0
    RETYPE [2] 0
    RETYPE [3] 0
    RETYPE [4] 0

; JOHN A SMITH, MARY ANN JONES
& | & | & | $
    COPY [1] {FN}
    COPY_A [1] {FS}
    COPY [2] {MN}
    COPY [3] {LN}
    RETYPE [1] 0
    RETYPE [2] 0
    RETYPE [3] 0

; JOHN SMITH
& | & | $
    COPY [1] {FN}
    COPY_A [1] {FS}
    COPY [2] {LN}
    RETYPE [1] 0
    RETYPE [2] 0

; JOHN: a given name alone.
F | $
    COPY [1] {FN}
    COPY_A [1] {FS}
    RETYPE [1] 0

; SMITH, MR SMITH: any other word alone is a last name.
& | $
    COPY [1] {LN}
    RETYPE [1] 0

;======================================================================
; 5. What no rule placed goes to XT.
;======================================================================
**
    COPY_S [1] {XT}
