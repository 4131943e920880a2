/* link.c - a host program in C that does what `vorn link` does: it
   standardizes two files of people with one specification, indexes the
   reference file on blocking keys, looks up the candidates of each input
   record with a query, scores them under a rules file and prints each input
   record's best candidate.

     link SPEC DICT RULES INDEXFILE REFERENCE INPUT FIELD...

   SPEC is compiled once, in interactive mode: the host reads the records
   and hands each to the standardizer. A record, for the case dictionary
   DICT and the rules, is its key string followed by the record as read.
   Each FIELD of DICT is a blocking key with an index sequence of its own,
   in INDEXFILE (made anew). The output has the columns of `vorn link`:
   input record, best reference record, weight, and link or below (the
   rules' CUTOFF), or "- - none" without a candidate.

   Build it against an installed vorn with
     cc link.c $(pkg-config --cflags --libs vorn) -o link
   or with CMake: find_package(vorn) and target_link_libraries(... vorn::vorn). */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vorn/vorn.h>

#define MAX_FIELDS 8
#define MAX_LINE 4096
#define NUMBER_WIDTH 10
#define CASE_DICT "CASE"

struct Records {
  char **texts; /* key string and record, by record number - 1 */
  long count;
  size_t longest;
};

struct Host {
  VORN_MatchKeyContext *stanKeys; /* the standardizer's dictionaries */
  VORN_StanHandle *stan;
  VORN_MatchKeyContext *caseKeys; /* the case dictionary */
  VORN_MatchControl *control;
  VORN_MatchRules *rules;
  float cutoff;
  int fieldCount;
  const char **fields;
  VORN_Index *indexes[MAX_FIELDS];
  char catalogue[1024];
  int caseLength;
  char *caseRecord;
  char *keys, *aux, *raw, *formatted;
  int16_t firstCall;
};

static void fail(const char *what, const char *detail) {
  fprintf(stderr, "link: %s%s%s\n", what, detail[0] ? ": " : "", detail);
  exit(1);
}

static void *allocate(size_t size) {
  void *block = calloc(1, size);
  if (block == NULL) fail("out of memory", "");
  return block;
}

static void removeLineEnd(char *text) { text[strcspn(text, "\r\n")] = '\0'; }

/* The library's messages go to standard error, leaving standard output to
   the links. */
static void printMessage(const char *text) { fputs(text, stderr); }

/* Standardizes one record; its key string is then in host->keys. */
static void standardize(struct Host *host, const char *line) {
  char message[80];
  int32_t code;
  memset(host->formatted, 0, VORN_AS_RECORD_SIZE);
  host->keys[0] = host->aux[0] = '\0';
  strncpy(host->raw, line, VORN_AS_RAW_SIZE - 1);
  code = VORN_asProcStan(host->stan, host->formatted, host->keys, host->aux, &host->firstCall, host->raw);
  if (code != 0) fail("VORN_asProcStan", VORN_asQueryCodeEnum(code, message));
}

/* The key string and the record, as the case dictionary describes them. */
static char *recordText(const struct Host *host, const char *line) {
  char *text = allocate(strlen(host->keys) + strlen(line) + 1);
  strcpy(text, host->keys);
  strcat(text, line);
  return text;
}

/* Makes text the case dictionary's record, padded with blanks. */
static void setCase(struct Host *host, const char *text) {
  size_t length = strlen(text);
  if (length > (size_t)host->caseLength) length = (size_t)host->caseLength;
  memset(host->caseRecord, ' ', (size_t)host->caseLength);
  memcpy(host->caseRecord, text, length);
  host->caseRecord[host->caseLength] = '\0';
  VORN_mkCopyFromString(host->caseKeys, CASE_DICT, host->caseRecord);
}

/* The blocking key of field f in the case record: its value without the
   blanks at its ends, upper-cased; empty when the field is blank. */
static void blockingKey(const struct Host *host, int f, char *key) {
  char value[260];
  char *start = value;
  size_t end;
  if (VORN_mkGet(host->caseKeys, CASE_DICT, host->fields[f], value) != 0) fail("no such field", host->fields[f]);
  while (*start == ' ') start++;
  end = strlen(start);
  while (end > 0 && start[end - 1] == ' ') end--;
  start[end] = '\0';
  for (end = 0; start[end] != '\0'; end++)
    if (start[end] >= 'a' && start[end] <= 'z') start[end] = (char)(start[end] - 'a' + 'A');
  strcpy(key, start);
}

static void openIndexes(struct Host *host, const char *indexFile) {
  const char *blocks[2];
  char name[16];
  int f;
  int32_t code;
  int used = snprintf(host->catalogue, sizeof host->catalogue, "FILE %s\n", indexFile);
  for (f = 0; f < host->fieldCount; f++)
    used += snprintf(host->catalogue + used, sizeof host->catalogue - (size_t)used, "INDEX %d K%d\n", f + 1, f + 1);
  snprintf(host->catalogue + used, sizeof host->catalogue - (size_t)used, "END\n");
  blocks[0] = host->catalogue;
  blocks[1] = NULL;
  remove(indexFile);
  for (f = 0; f < host->fieldCount; f++) {
    snprintf(name, sizeof name, "K%d", f + 1);
    host->indexes[f] = VORN_dbOpen(name, 'R', 'S', &code, 64, 64, 64, blocks, "link.c", 1);
    if (host->indexes[f] == NULL) fail("VORN_dbOpen", indexFile);
    VORN_dbSetInsertCacheSize(host->indexes[f], 10000);
  }
}

static void indexReference(struct Host *host, const char *path, struct Records *records) {
  char line[MAX_LINE];
  char key[260];
  long capacity = 1024;
  int f;
  FILE *file = fopen(path, "r");
  if (file == NULL) fail("cannot open", path);
  records->texts = allocate((size_t)capacity * sizeof *records->texts);
  while (fgets(line, sizeof line, file) != NULL) {
    removeLineEnd(line);
    standardize(host, line);
    if (records->count == capacity) {
      capacity *= 2;
      records->texts = realloc(records->texts, (size_t)capacity * sizeof *records->texts);
      if (records->texts == NULL) fail("out of memory", "");
    }
    records->texts[records->count] = recordText(host, line);
    if (strlen(records->texts[records->count]) > records->longest)
      records->longest = strlen(records->texts[records->count]);
    setCase(host, records->texts[records->count]);
    records->count++;
    for (f = 0; f < host->fieldCount; f++) {
      blockingKey(host, f, key);
      if (key[0] != '\0') VORN_dbInsert(host->indexes[f], key, (uint32_t)records->count, 0);
    }
  }
  fclose(file);
  for (f = 0; f < host->fieldCount; f++) VORN_dbFlush(host->indexes[f]);
}

/* The query of the record in the case dictionary: K1 = "key" / K2 = ... */
static void candidateQuery(const struct Host *host, char *query, size_t size) {
  char key[260];
  size_t used = 0;
  int f;
  query[0] = '\0';
  for (f = 0; f < host->fieldCount; f++) {
    blockingKey(host, f, key);
    if (key[0] == '\0') continue;
    used += (size_t)snprintf(query + used, size - used, "%sK%d = \"%s\"", used ? " / " : "", f + 1, key);
  }
}

/* Scores the candidates of the case and prints its line. */
static void linkRecord(struct Host *host, const struct Records *records, long number, const char *query) {
  VORN_CandidateList *list = NULL;
  VORN_MatchResult *result = NULL;
  int16_t length = (int16_t)(records->longest + NUMBER_WIDTH);
  char *candidate = allocate((size_t)length + 1);
  int32_t pointer;
  int16_t weight = 0;
  char side;
  float position;
  long candidates = 0;

  VORN_mtNewList(host->control, length, &list);
  if (query[0] != '\0' && VORN_dbParse(host->indexes[0], query, 0.0f, NULL) == 0 && VORN_dbList(host->indexes[0]) == 0) {
    while ((pointer = VORN_dbGetNext(host->indexes[0])) > 0) {
      snprintf(candidate, (size_t)length + 1, "%-*s%0*ld", (int)records->longest, records->texts[pointer - 1],
               NUMBER_WIDTH, (long)pointer);
      VORN_mtNewCand(host->control, list, candidate);
      candidates++;
    }
  }
  if (candidates == 0) {
    printf("%ld\t-\t-\tnone\n", number);
  } else {
    VORN_mtMatch(host->control, host->rules, list, &result);
    VORN_mtGetCand(host->control, result, -1, candidate, &weight, &side, &position);
    printf("%ld\t%ld\t%d\t%s\n", number, atol(candidate + records->longest), weight,
           weight >= host->cutoff ? "link" : "below");
    VORN_mtEndMatch(host->control, &result);
  }
  VORN_mtFreeCands(host->control, &list);
  free(candidate);
}

static void linkInput(struct Host *host, const char *path, const struct Records *records) {
  char line[MAX_LINE];
  char query[2048];
  char *text;
  long number = 0;
  FILE *file = fopen(path, "r");
  if (file == NULL) fail("cannot open", path);
  while (fgets(line, sizeof line, file) != NULL) {
    removeLineEnd(line);
    standardize(host, line);
    text = recordText(host, line);
    setCase(host, text);
    free(text);
    candidateQuery(host, query, sizeof query);
    linkRecord(host, records, ++number, query);
  }
  fclose(file);
}

static void start(struct Host *host, const char *spec, const char *dict, const char *rules) {
  int16_t keyLength = 0;
  int16_t caseLength = 0;
  VORN_LibInit();
  VORN_cbSet(VORN_CB_PRINTF, (VORN_Callback)printMessage);
  if (VORN_mkInit(&host->stanKeys) != 0 || VORN_mkInit(&host->caseKeys) != 0) fail("out of memory", "");
  if (VORN_asStanComp(spec, &host->stan, host->stanKeys, &keyLength) != 0) fail("the specification does not compile", spec);
  VORN_asSetNewFormats(host->stan);
  if (VORN_mkDictLoad(host->caseKeys, CASE_DICT, CASE_DICT, dict) != 0) fail("the dictionary does not load", dict);
  VORN_mkGetLen(host->caseKeys, CASE_DICT, &caseLength);
  host->caseLength = caseLength;
  if (VORN_mtInit(&host->control, host->caseKeys) != 0) fail("out of memory", "");
  if (VORN_mtLoad(host->control, rules, CASE_DICT, NULL, &host->rules) != 0) fail("the rules do not load", rules);
  VORN_mtGetCutoff(host->rules, &host->cutoff);
  host->caseRecord = allocate((size_t)caseLength + 1);
  host->keys = allocate(VORN_AS_KEYS_SIZE);
  host->aux = allocate(VORN_AS_AUX_SIZE);
  host->raw = allocate(VORN_AS_RAW_SIZE);
  host->formatted = allocate(VORN_AS_RECORD_SIZE);
  host->firstCall = 1;
}

static void stop(struct Host *host, struct Records *records) {
  int f;
  long r;
  for (f = 0; f < host->fieldCount; f++) VORN_dbClose(&host->indexes[f]);
  VORN_mtFreeRules(&host->rules);
  VORN_mtClose(host->control);
  VORN_asCloseStan(host->stan);
  VORN_mkClose(host->caseKeys);
  VORN_mkClose(host->stanKeys);
  VORN_LibExit();
  for (r = 0; r < records->count; r++) free(records->texts[r]);
  free(records->texts);
  free(host->caseRecord);
  free(host->keys);
  free(host->aux);
  free(host->raw);
  free(host->formatted);
}

int main(int argc, char **argv) {
  struct Host host;
  struct Records records;
  if (argc < 8 || argc - 7 > MAX_FIELDS) {
    fprintf(stderr, "usage: link SPEC DICT RULES INDEXFILE REFERENCE INPUT FIELD... (up to %d fields)\n", MAX_FIELDS);
    return 2;
  }
  memset(&host, 0, sizeof host);
  memset(&records, 0, sizeof records);
  host.fields = (const char **)argv + 7;
  host.fieldCount = argc - 7;
  start(&host, argv[1], argv[2], argv[3]);
  openIndexes(&host, argv[4]);
  indexReference(&host, argv[5], &records);
  linkInput(&host, argv[6], &records);
  stop(&host, &records);
  return 0;
}
