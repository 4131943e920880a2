// vorn index build and vorn index query: keys of columns and fields, the
// query language over one and two sequences, and their errors.
#include <gtest/gtest.h>

#include "run_vorn.h"
#include "support/temp_dir.h"

namespace vorn::testing {
namespace {

// Surname in columns 1-10, city in 12-21, year in 23-26.
constexpr char kPeople[] =
    "SMITH      BOSTON     1980\n"
    "JONES      DENVER     1975\n"
    "Smith      DENVER     1980\n"
    "SMYTHE     BOSTON     1962\n"
    "           BOSTON     1990\n"
    "JONES      BOSTON     1980\n";

// Runs the vorn command in a temporary directory and checks its exit status, output and messages
// for building and querying indexes. SetUp writes the data files and the catalogue people.xrf,
// which names the sequences; a test then calls build() for a sequence and query() for the pointers
// or records found. Sequences are built before a query names them, also when the name stands
// inside the text of a query on another sequence. Pointers count records from 1. The tests of
// header rows either write their own catalogue over the shared one or only provoke errors.
class IndexCommandTest : public ::testing::Test {
 protected:
  // GTEST_SKIP returns from SetUp and keeps the test body from running, so without the command
  // each test is reported as skipped, not failed.
  void SetUp() override {
    if (!haveVornCommand()) GTEST_SKIP() << "built without the tools";
    dir.write("people.txt", kPeople);
    dir.write("people.csv", "1,\"SMITH, JR\",x\n2,JONES,y\n");
    // The INDEX numbers start again at 1 under the second FILE line, so a number is unique only
    // within its file, while tests name sequences by name alone.
    dir.write("people.xrf", "; the test's catalogue\nFILE work/people.vix\nINDEX 1 NAME\nINDEX 2 CITY\n"
                            "INDEX 3 NAMEYEAR\nFILE other.vix\nINDEX 1 CSV\n");
  }
  VornRun vorn(const std::vector<std::string> &arguments) { return runVorn(dir.path(), arguments); }
  // ASSERT_EQ returns from this helper only: after a failed build the calling test carries on, and
  // its queries may then report failures of their own.
  void build(const std::vector<std::string> &arguments) {
    std::vector<std::string> all = {"index", "build", "people.xrf"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    VornRun run = vorn(all);
    ASSERT_EQ(run.status, 0) << run.err;
  }
  // Returns standard output even when the status is wrong, since EXPECT_EQ does not stop. Without
  // extra arguments the output is one pointer per line; with --records it is the records
  // themselves.
  std::string query(const std::string &name, const std::string &text, std::vector<std::string> extra = {}) {
    std::vector<std::string> all = {"index", "query", "people.xrf", name, text};
    all.insert(all.end(), extra.begin(), extra.end());
    VornRun run = vorn(all);
    EXPECT_EQ(run.status, 0) << text << ": " << run.err;
    return run.out;
  }
  // The query's pointers run past the end of the records: it fails with
  // message, printing nothing.
  void expectPastEnd(const std::string &name, const std::string &text, const std::string &records,
                     const std::string &message) {
    VornRun run = vorn({"index", "query", "people.xrf", name, text, "--records", records});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
  }

  TempDir dir;
};

// NAMEYEAR has two key parts, which a query separates with a backslash. CITY has to be built
// before the NAME cases run, because two of them name it inside their query.
TEST_F(IndexCommandTest, BuildsAndQueriesSequences) {
  build({"NAME", "--type", "Z", "--key", "1-10", "people.txt"});
  build({"CITY", "--key", "12-21", "people.txt"});
  build({"NAMEYEAR", "--key", "1-10", "--key", "23-26", "people.txt"});
  // In these queries / joins results, & intersects them and # excludes: CITY = BOSTON gives 1, 4,
  // 5 and 6, and taking away JONES (2 and 6) leaves 1, 4 and 5. A query that finds nothing still
  // succeeds, with empty output.
  struct Case {
    std::string name, query, pointers;
  } cases[] = {
      {"NAME", "SMITH", "1\n3\n"},                    // keys are upper-cased
      {"NAME", "smith / JONES", "1\n2\n3\n6\n"},
      {"NAME", "SMITH & CITY = BOSTON", "1\n"},
      {"NAME", "CITY = BOSTON & #JONES", "1\n4\n5\n"},
      {"NAME", "SMITH?", "1\n3\n4\n"},                 // SMYTHE sounds alike and reads alike
      {"NAMEYEAR", "SMITH\\", "1\n3\n"},               // every key whose key part is SMITH
      {"NAMEYEAR", "\"JONES\\1980\"", "6\n"},
      {"NAME", "NOBODY", ""},
  };
  for (const Case &c : cases) EXPECT_EQ(query(c.name, c.query), c.pointers) << c.query;
  dir.write("short.txt", "JONES      DENVER     1975\n");
  // DENVER was indexed from people.txt as records 2 and 3, but short.txt has one record, so
  // pointer 2 is the first that cannot be read.
  expectPastEnd("CITY", "DENVER", "short.txt",
                "vorn: short.txt: record pointer 2 is past the end of the file, which has 1 records");
  // The records come back as they stand in the file: Smith keeps its lower case although its key
  // was upper-cased.
  EXPECT_EQ(query("CITY", "DENVER", {"--records", "people.txt"}),
            "JONES      DENVER     1975\nSmith      DENVER     1980\n");
}

TEST_F(IndexCommandTest, RebuildingReplacesTheSequence) {
  build({"CITY", "--key", "12-21", "people.txt"});
  dir.write("few.txt", "x          DENVER\n");
  build({"CITY", "--key", "12-21", "few.txt"});
  // Pointer 1 is the only record of few.txt. Had the old keys stayed, 2 and 3 would appear here
  // too, and BOSTON below would still find records.
  EXPECT_EQ(query("CITY", "DENVER"), "1\n");
  EXPECT_EQ(query("CITY", "BOSTON"), "");
}

TEST_F(IndexCommandTest, BuildsFromStandardInput) {
  // The argument - reads the records from standard input, which runVorn is given as its third
  // argument.
  VornRun run = runVorn(dir.path(), {"index", "build", "people.xrf", "CITY", "--key", "12-21", "-"}, kPeople);
  ASSERT_EQ(run.status, 0) << run.err;
  // Record 5 has a blank name but a city, so a key on the city columns indexes all six.
  EXPECT_EQ(run.out, "CITY: 6 records read, 6 indexed\n");
  EXPECT_EQ(query("CITY", "DENVER"), "2\n3\n");
}

TEST_F(IndexCommandTest, DelimitedFields) {
  // #2 is the second field. The quotes keep the comma of SMITH, JR inside that field; split at
  // every comma, the key would be SMITH alone.
  VornRun run = vorn({"index", "build", "people.xrf", "CSV", "--delimiter", ",", "--key", "#2", "people.csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "CSV: 2 records read, 2 indexed\n");
  EXPECT_EQ(query("CSV", "\"SMITH, JR\""), "1\n");
}

// A file whose first row names the columns: quoted fields (a comma, a
// quote, a line end inside one), a byte-order mark and UTF-8 text.
constexpr char kRows[] =
    "\xEF\xBB\xBFid,Surname,city\n"
    "C-1,\"SMITH, JR\",BOSTON\n"
    "C-2,\"O\"\"BRIEN\",\"DEN\nVER\"\n"
    "C-3,M\xC3\xBCller,BOSTON\n"
    "C-4,,BOSTON\n"
    "C-5,Jones,DENVER\n";

// The pointers of a file with a header row are data rows, not lines.
TEST_F(IndexCommandTest, HeaderRowsByColumnName) {
  // Replaces the catalogue from SetUp, which has no SEMI.
  dir.write("people.xrf", "FILE work/people.vix\nINDEX 1 NAME\nINDEX 2 SEMI\n");
  dir.write("rows.csv", kRows);
  // The key part surname finds the column Surname whatever its case, and #3[1-3] takes the first
  // three characters of the third column, so C-1 gets the parts SMITH, JR and BOS.
  VornRun run = vorn({"index", "build", "people.xrf", "NAME", "--key", "surname", "--key", "#3[1-3]", "rows.csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  // C-4 is read but not indexed: its surname is empty, even though its city would give BOS.
  EXPECT_EQ(run.out, "NAME: 5 records read, 4 indexed\n");
  EXPECT_EQ(query("NAME", "\"SMITH, JR\\BOS\""), "1\n");
  EXPECT_EQ(query("NAME", "\"O BRIEN\\\""), "2\n");   // the quote of a key became a blank
  EXPECT_EQ(query("NAME", "M\xC3\x9CLLER\\"), "3\n");  // typed in UTF-8, the keys Windows-1252
  EXPECT_EQ(query("NAME", "JONES\\DEN"), "5\n");

  dir.write("rows.txt", "id;surname\n1;SMITH\n2\n3;JONES\n");
  // The second row has no surname field, which --ragged lets pass. It still counts as a row, so
  // JONES is found at 3, not 2.
  run = vorn({"index", "build", "people.xrf", "SEMI", "--separator", ";", "--ragged", "--key", "surname", "rows.txt"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "SEMI: 3 records read, 2 indexed\n");
  EXPECT_EQ(query("SEMI", "JONES"), "3\n");
}

// --records of a file with a header row prints the data rows the pointers
// name, as CSV in UTF-8, whatever the file's separator and encoding; a query
// typed in UTF-8 finds the Windows-1252 keys in any case.
TEST_F(IndexCommandTest, QueriesRecordsOfHeaderRows) {
  dir.write("people.xrf", "FILE work/people.vix\nINDEX 1 NAME\nINDEX 2 TABS\nINDEX 3 OLD\n");
  dir.write("rows.csv", kRows);
  // SMITH, JR needs no quotes between tabs but gains them when the record is printed as CSV.
  dir.write("rows.tsv", "id\tsurname\tcity\nT-1\tSMITH, JR\tBOSTON\nT-2\tJONES\t\"A \"\"B\"\"\"\n");
  // The literal is split after \xDF because e is a hexadecimal digit and would otherwise be read
  // as part of the escape.
  dir.write("old.txt", "id;Stra\xDF""e\nO-1;M\xFCller\nO-2\n");
  build({"NAME", "--key", "surname", "rows.csv"});
  build({"TABS", "--key", "surname", "rows.tsv"});
  // The key names the column in UTF-8 although the header holds it in Windows-1252; --encoding
  // makes the two match.
  build({"OLD", "--key", "Stra\xC3\x9F""e", "--separator", ";", "--encoding", "cp1252", "--ragged", "old.txt"});
  // Records print in file order, not in the order of the query: O BRIEN is asked for first, yet
  // C-1 comes before C-2. The case without --records prints a pointer instead.
  struct Case {
    std::vector<std::string> arguments;
    std::string out;
  } cases[] = {
      {{"NAME", "\"O BRIEN\" / \"SMITH, JR\"", "--records", "rows.csv"},
       "C-1,\"SMITH, JR\",BOSTON\nC-2,\"O\"\"BRIEN\",\"DEN\nVER\"\n"},
      {{"NAME", "m\xC3\xBCller / JONES", "--records", "rows.csv"}, "C-3,M\xC3\xBCller,BOSTON\nC-5,Jones,DENVER\n"},
      {{"NAME", "M\xFCLLER", "--query-encoding", "cp1252"}, "3\n"},
      {{"TABS", "\"SMITH, JR\" / JONES", "--records", "rows.tsv"}, "T-1,\"SMITH, JR\",BOSTON\nT-2,JONES,\"A \"\"B\"\"\"\n"},
      {{"OLD", "M\xC3\xBCller", "--records", "old.txt", "--separator", ";", "--encoding", "cp1252"},
       "O-1,M\xC3\xBCller\n"},
      {{"NAME", "JONES", "--records", "rows.csv"}, "C-5,Jones,DENVER\n"},
  };
  // The first two items of a case are the sequence and the query; the rest go to query() as extra
  // arguments, so a case needs at least two.
  for (const Case &c : cases)
    EXPECT_EQ(query(c.arguments[0], c.arguments[1], {c.arguments.begin() + 2, c.arguments.end()}), c.out)
        << c.arguments[1];

  // The quoted id contains a line end, so these three lines are a header and one record, and the
  // message must count 1.
  dir.write("short.csv", "id,Surname,city\n\"C-1\nC-2\",JONES,DENVER\n");
  expectPastEnd("NAME", "JONES", "short.csv",
                "vorn: short.csv: record pointer 5 is past the end of the file, which has 1 records");
}

TEST_F(IndexCommandTest, HeaderRowErrors) {
  dir.write("rows.csv", "id,surname,city\n1,SMITH,BOSTON\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"--key", "surnme", "rows.csv"},
       "vorn: key part 'surnme': rows.csv: no column named \"surnme\"; the columns are \"id\", \"surname\", \"city\""},
      {{"--key", "1-5", "rows.csv"}, "rows.csv has a header row, so its fields are named"},
      {{"--key", "#4", "rows.csv"}, "key part '#4': rows.csv has 3 columns"},
      {{"--key", "surname", "--delimiter", ",", "--format", "csv", "rows.csv"}, "give one or the other"},
      {{"--key", "1-5", "--ragged", "people.txt"}, "--ragged and --encoding are for a file with a header row"},
      {{"--key", "surname", "--format", "csv", "--spec", "rows.csv", "rows.csv"}, "--spec standardizes lines of fixed columns"},
      {{"--key", "surname[2-1]", "rows.csv"}, "a range must not end before it starts"},
  };
  // Each of these is refused with status 2. Only part of the message is searched for, so text
  // around it may change freely.
  for (const Case &c : cases) {
    std::vector<std::string> all = {"index", "build", "people.xrf", "NAME"};
    all.insert(all.end(), c.arguments.begin(), c.arguments.end());
    VornRun run = vorn(all);
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

TEST_F(IndexCommandTest, Errors) {
  // Gives the query cases a built NAME, so that they fail for the reason under test and not for
  // want of the sequence.
  build({"NAME", "--key", "1-10", "people.txt"});
  // Status 2 goes with wrong options or a query in the wrong encoding, status 1 with a query that
  // does not parse or an index that cannot be found or built. In the second case the & is
  // character 8 but byte 9, since the U with umlaut takes two bytes.
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string message;
  } cases[] = {
      {{"index", "query", "people.xrf", "NAME", "SMITH &"}, 1, "vorn: query 'SMITH &': it does not parse at character"},
      {{"index", "query", "people.xrf", "NAME", "M\xC3\x9CLLER &"}, 1,
       "vorn: query 'M\xC3\x9CLLER &': it does not parse at character 8"},   // the query's characters, in UTF-8
      {{"index", "query", "people.xrf", "NAME", "M\xDCLLER"}, 2,
       "vorn: query 'M?LLER': byte 2 is not UTF-8; --query-encoding cp1252 reads it as Windows-1252"},
      {{"index", "query", "people.xrf", "NAME", "SMITH", "--ragged", "--records", "people.txt"}, 2,
       "--ragged and --encoding are for a --records file with a header row"},
      {{"index", "query", "people.xrf", "NAME", "SMITH", "--encoding", "cp1252"}, 2,
       "--ragged and --encoding are for a --records file with a header row"},
      {{"index", "query", "people.xrf", "NAME", "SMITH", "--format", "csv"}, 2,
       "--format and --separator read the --records file: name it"},
      {{"index", "query", "people.xrf", "NOSUCH", "SMITH"}, 1,
       "vorn: people.xrf: index NOSUCH: Index not found in cross reference file (code 3)"},
      {{"index", "build", "people.xrf", "NAME", "--key", "#2", "people.txt"}, 2, "need --delimiter"},
      {{"index", "build", "people.xrf", "NAME", "--key", "1-10", "--type", "Q", "people.txt"}, 2, "--type"},
      {{"index", "build", "people.xrf", "NAME", "--key", "1-10", "--type", "Z", "--length", "L", "people.txt"}, 1,
       "index NAME"},
      {{"index"}, 2, "vorn: "},
  };
  for (const Case &c : cases) {
    VornRun run = vorn(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace vorn::testing
