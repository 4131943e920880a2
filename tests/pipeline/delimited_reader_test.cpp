// The delimited reader: RFC 4180 quoting and line numbers, separators,
// header lookups, ragged records, and the errors of malformed files.
#include "pipeline/files/delimited_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "pipeline/host/error.h"
#include "tests/support/temp_dir.h"

namespace vorn::pipeline {
namespace {

using testing::TempDir;
using Fields = std::vector<std::string>;

// Writes small files into a temporary folder, reads them through DelimitedReader and compares the
// outcome with expected values. The constructor already takes in the header row, and next then
// gives one record at a time until it returns false or an Error ends the reading. readAll runs
// that whole path, and errorOf turns its Error into plain text for the error tables. The tests of
// column lookup, standard input and the large file drive a reader themselves.
struct Read {
  Fields columns;
  std::vector<DelimitedRecord> records;
};

// The same record object goes into every call of next, and push_back copies it, so later calls
// cannot change what is already collected.
Read readAll(const std::string &path, DelimitedOptions options = {}) {
  DelimitedReader reader(path, options);
  Read read{reader.columns(), {}};
  DelimitedRecord record;
  while (reader.next(record)) read.records.push_back(record);
  return read;
}

// A read that succeeds gives "no error", so a missing error shows plainly in the failed
// comparison. An exception of another type is not caught here and fails the test.
std::string errorOf(const std::string &path, DelimitedOptions options = {}) {
  try {
    readAll(path, options);
  } catch (const Error &error) {
    return error.what();
  }
  return "no error";
}

struct Case {
  const char *name;
  std::string content;
  char separator;
  Fields columns;
  std::vector<long> lines;
  std::vector<Fields> records;
};

TEST(DelimitedReader, ReadsQuotingSeparatorsAndLineNumbers) {
  const Case cases[] = {
      {"plain", "a,b\n1,2\n3,4\n", ',', {"a", "b"}, {2, 3}, {{"1", "2"}, {"3", "4"}}},
      {"quoted separator", "a,b\n\"x,y\",z\n", ',', {"a", "b"}, {2}, {{"x,y", "z"}}},
      {"doubled quotes", "a,b\n\"say \"\"hi\"\"\",\"\"\n", ',', {"a", "b"}, {2}, {{"say \"hi\"", ""}}},
      {"line breaks in quotes",
       "a,b\n\"one\ntwo\",x\n\"p\r\nq\",y\nz,w\n",
       ',',
       {"a", "b"},
       {2, 4, 6},
       {{"one\ntwo", "x"}, {"p\r\nq", "y"}, {"z", "w"}}},
      {"CR LF", "a,b\r\n1,2\r\n3,4\r\n", ',', {"a", "b"}, {2, 3}, {{"1", "2"}, {"3", "4"}}},
      {"no last line end", "a,b\n1,2\n3,4", ',', {"a", "b"}, {2, 3}, {{"1", "2"}, {"3", "4"}}},
      {"quoted last field without line end", "a,b\n1,\"2\"", ',', {"a", "b"}, {2}, {{"1", "2"}}},
      {"blanks kept", "a,b\n 1 ,\t2 \n", ',', {"a", "b"}, {2}, {{" 1 ", "\t2 "}}},
      {"bare CR line ends", "a,b\r1,2\r3,4", ',', {"a", "b"}, {2, 3}, {{"1", "2"}, {"3", "4"}}},
      {"empty lines skipped", "a,b\n\n1,2\r\n\r\n\n3,4\n\n", ',', {"a", "b"}, {3, 6}, {{"1", "2"}, {"3", "4"}}},
      {"empty fields", "a,b,c\n,,\n", ',', {"a", "b", "c"}, {2}, {{"", "", ""}}},
      {"TSV", "a\tb\n1,x\t\"2\t3\"\n", '\t', {"a", "b"}, {2}, {{"1,x", "2\t3"}}},
      {"semicolon", "a;b\n1,5;2\n", ';', {"a", "b"}, {2}, {{"1,5", "2"}}},
      {"header only", "a,b\n", ',', {"a", "b"}, {}, {}},
      {"byte-order mark",
       "\xEF\xBB\xBF"
       "a,b\n1,2\n",
       ',',
       {"a", "b"},
       {2},
       {{"1", "2"}}},
      {"bytes as they are", "a,b\n\xE9t\xE9,\xC3\xA9\n", ',', {"a", "b"}, {2}, {{"\xE9t\xE9", "\xC3\xA9"}}},
  };
  TempDir dir;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Read read = readAll(dir.write("in.csv", c.content), {c.separator, false});
    EXPECT_EQ(read.columns, c.columns);
    // A wrong count must end the test, as the loop below indexes the records read by the number
    // expected.
    ASSERT_EQ(read.records.size(), c.records.size());
    for (size_t i = 0; i < c.records.size(); ++i) {
      EXPECT_EQ(read.records[i].line, c.lines[i]);
      EXPECT_EQ(read.records[i].fields, c.records[i]);
    }
  }
}

TEST(DelimitedReader, FindsColumnsExactlyThenIgnoringCase) {
  TempDir dir;
  DelimitedReader reader(dir.write("in.csv", "Name,name,City,Zip\n"));
  // Ignoring case, "name" would fit columns 0 and 1; the exact match is taken first, so this is no
  // ambiguity.
  EXPECT_EQ(reader.column("name"), 1u);
  EXPECT_EQ(reader.column("Name"), 0u);
  EXPECT_EQ(reader.column("city"), 2u);
  EXPECT_EQ(reader.column("ZIP"), 3u);
  try {
    reader.column("street");
    FAIL();
  } catch (const Error &error) {
    EXPECT_EQ(error.kind(), Error::kUsage);
    EXPECT_EQ(
        std::string(error.what()),
        dir.file("in.csv") + ": no column named \"street\"; the columns are \"Name\", \"name\", \"City\", \"Zip\"");
  }
  try {
    // No column has exactly this name and two fit when case is ignored, so the lookup refuses to
    // choose.
    reader.column("NAME");
    FAIL();
  } catch (const Error &error) {
    EXPECT_EQ(std::string(error.what()),
              dir.file("in.csv") + ": the column \"NAME\" could be \"Name\" or \"name\": name it exactly");
  }
}

TEST(DelimitedReader, RaggedFillsMissingFieldsWithBlanks) {
  TempDir dir;
  std::string path = dir.write("in.csv", "a,b,c\n1\n1,2\n1,2,3\n");
  Read read = readAll(path, {',', true});
  ASSERT_EQ(read.records.size(), 3u);
  EXPECT_EQ(read.records[0].fields, (Fields{"1", "", ""}));
  EXPECT_EQ(read.records[1].fields, (Fields{"1", "2", ""}));
  EXPECT_EQ(read.records[2].fields, (Fields{"1", "2", "3"}));
  // Ragged reading forgives only missing fields: one field too many is still an error, as it may
  // come from an unquoted separator.
  EXPECT_EQ(errorOf(dir.write("more.csv", "a,b\n1,2,3\n"), {',', true}),
            dir.file("more.csv") + ":2: the record has 3 fields, the header 2: quote a field that holds the separator");
}

TEST(DelimitedReader, ReportsMalformedFilesWithFileAndLine) {
  struct ErrorCase {
    const char *name;
    std::string content;
    std::string message;  // after "path"
  };
  const ErrorCase cases[] = {
      {"too few fields", "a,b\n1,2\n3\n",
       ":3: the record has 1 field, the header 2: write every field, blank ones too"},
      {"too many fields", "a,b\n\"x\ny\",2,3\n",
       ":2: the record has 3 fields, the header 2: quote a field that holds the separator"},
      {"open quote", "a,b\n1,2\n3,\"x\ny\n\nz\n", ":3: the quoted field that begins here has no closing quote"},
      {"open quote on a later line", "a,b\n1,\"x\ny\",\"z\n",
       ":3: the quoted field that begins here has no closing quote"},
      {"quote in unquoted field", "a,b\n1,2\n3,x\"y\n",
       ":3: a quote inside a field that is not quoted, or after the closing quote of one: quote the whole field and "
       "write each quote in it twice"},
      {"text after closing quote", "a,b\n\"x\"y,2\n",
       ":2: a quote inside a field that is not quoted, or after the closing quote of one: quote the whole field and "
       "write each quote in it twice"},
      {"repeated column", "a,b,a\n", ":1: the column \"a\" is named twice"},
      {"empty column", "\n\na,,c\n", ":3: column 2 has no name"},
      {"no header", "", ": no header row naming the columns"},
      {"only empty lines", "\r\n\n", ": no header row naming the columns"},
  };
  TempDir dir;
  for (const ErrorCase &c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir.write("in.csv", c.content);
    EXPECT_EQ(errorOf(path), path + c.message);
  }
  EXPECT_EQ(errorOf(dir.file("missing.csv")).rfind(dir.file("missing.csv") + ": cannot open: ", 0), 0u);
  // The quote character cannot also separate fields; the constructor refuses it, before any record
  // is asked for.
  EXPECT_THROW(DelimitedReader(dir.write("q.csv", "a\n"), {'"', false}), Error);
}

TEST(DelimitedReader, ReadsStandardInputForDash) {
  TempDir dir;
  std::string path = dir.write("in.csv", "a,b\n1,2\n3\n");
  // Descriptor 0 is kept aside so that the input of the test process can be put back afterwards.
  int savedInput = dup(0);
  int file = open(path.c_str(), O_RDONLY);
  ASSERT_EQ(dup2(file, 0), 0);
  close(file);
  // An end-of-file mark left on stdin by earlier reading would outlast the change of descriptor
  // and could end the read at once.
  std::clearerr(stdin);
  std::string message;
  try {
    DelimitedReader reader("-");
    DelimitedRecord record;
    EXPECT_TRUE(reader.next(record));
    EXPECT_EQ(record.fields, (Fields{"1", "2"}));
    reader.next(record);
  } catch (const Error &error) {
    message = error.what();
  }
  dup2(savedInput, 0);
  close(savedInput);
  std::clearerr(stdin);
  EXPECT_EQ(message, "standard input:3: the record has 1 field, the header 2: write every field, blank ones too");
}

TEST(DelimitedReader, ReadsALargeFileInFull) {
  std::string content = "id,name,note\n";
  const long count = 200000;
  for (long i = 0; i < count; ++i)
    content += std::to_string(i) + ",name " + std::to_string(i) + (i % 7 == 0 ? ",\"multi\nline\"\n" : ",plain\n");
  TempDir dir;
  DelimitedReader reader(dir.write("big.csv", content));
  DelimitedRecord record;
  long records = 0;
  long line = 2;
  while (reader.next(record)) {
    ASSERT_EQ(record.fields[0], std::to_string(records));
    ASSERT_EQ(record.line, line);
    line += records % 7 == 0 ? 2 : 1;
    ++records;
  }
  EXPECT_EQ(records, count);
}

}  // namespace
}  // namespace vorn::pipeline
