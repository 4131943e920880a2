// vorn link on CSV files by column names: quoted fields, ids in and out,
// truth by ids, ties, --explain, both encodings, invalid UTF-8, and the
// faults of the configuration with their lines and the names there are.
#include <gtest/gtest.h>

#include <sstream>

#include "run_vorn.h"
#include "support/temp_dir.h"

namespace vorn::testing {
namespace {

// Quoted fields with the separator, doubled quotes and a line break.
constexpr char kInput[] =
    "id,first,last,street,dob,zip\n"
    "a1,Kimberly,Santiago,6685 Hill Terrace Apt 13A,19450628,45006\n"
    "a2,\"Charlotte, \"\"Lotte\"\"\",Rodriguez,\"9 Jefferson Pkwy, East\",19590323,55958\n"
    "a3,Nobody,Zzyzx,1 Nowhere,20000101,99999\n";
constexpr char kReference[] =
    "cust,full_name,addr1,addr2,birth,postcode\n"
    "R10,KIMBERLY SANTIAGO,6685 HILL TERRACE,APT 13A,19450628,45006\n"
    "R20,CHARLOTTE RODRIGUEZ,\"9 JEFFERSON\nPARKWAY\",E,19590323,55958\n"
    "R30,JOHN SMITH,12 MAIN ST,,19700101,10001\n";

constexpr char kHead[] = "truth = \"truth.csv\"\ncutoff = 1000\n";
constexpr char kStandardizers[] = "[standardizers]\nname = \"usname\"\naddress = \"usaddr\"\n";
constexpr char kFiles[] =
    "[input]\nfile = \"input.csv\"\nid = \"id\"\n"
    "[input.columns]\nname = [\"first\", \"last\"]\naddress = \"street\"\nbirth = \"dob\"\nzip = \"zip\"\n"
    "[reference]\nfile = \"reference.csv\"\nid = \"cust\"\n"
    "[reference.columns]\nname = \"full_name\"\naddress = [\"addr1\", \"addr2\"]\nbirth = \"birth\"\nzip = \"postcode\"\n"
    "[fields.birth]\nwidth = 8\n";
// Four comparisons, which give the 4 * 3 extra columns of --explain. LN is named without its
// process, and its column is then called LN_weight, not name.LN_weight.
constexpr char kCompare[] =
    "[[compare]]\nfield = \"name.FN\"\nmethod = \"UNCERT\"\nm = 0.85\nu = 0.02\nparam = 700\n"
    "[[compare]]\nfield = \"LN\"\nmethod = \"UNCERT\"\nm = 0.92\nu = 0.005\nparam = 700\n"
    "[[compare]]\nfield = \"birth\"\nmethod = \"CHAR\"\nm = 0.93\nu = 0.0005\n"
    "[[compare]]\nfield = \"zip\"\nmethod = \"CHAR\"\nm = 0.88\nu = 0.001\n";
// For a1 the first key joins the standardized last name with 1945, the first four characters of
// the birth date. The second block is left without a name.
constexpr char kBlocks[] =
    "[[block]]\nname = \"NAMEYEAR\"\nkey = [\"name.LN\", \"birth[1-4]\"]\ntype = \"Z\"\nfuzzy = true\n"
    "[[block]]\nkey = [\"zip\"]\n";

std::string config() { return std::string(kHead) + kStandardizers + kFiles + kCompare + kBlocks; }

// Changes the first occurrence only, so from must first occur at the wanted place: id = "id" is
// met in [input], the first table of kFiles. If from is missing, the test is marked as failed but
// goes on with the text unchanged.
std::string replaced(std::string text, const std::string &from, const std::string &to) {
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Splits at every comma and knows no quotes, so it suits rows whose values hold no comma
// themselves.
std::vector<std::string> fields(const std::string &row) {
  std::vector<std::string> out;
  std::stringstream stream(row);
  std::string field;
  while (std::getline(stream, field, ',')) out.push_back(field);
  // getline gives no field after a final comma: "a,b," would yield two fields, and this adds the
  // empty third.
  if (!row.empty() && row.back() == ',') out.push_back("");
  return out;
}

class CsvLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!haveVornCommand()) GTEST_SKIP() << "built without the tools";
    dir.write("input.csv", kInput);
    dir.write("reference.csv", kReference);
    // a3 has no true partner, so the two links of the base files are 2 of 2 for both precision and
    // recall.
    dir.write("truth.csv", "input,reference\na1,R10\na2,R20\n");
  }
  // Writes the configuration anew on each call, so a test can link several times in one folder.
  // The exit status is left to the caller, since the fault tests expect it not to be 0.
  VornRun link(const std::string &text, std::vector<std::string> options = {}) {
    dir.write("link.toml", text);
    options.insert(options.begin(), {"link", "link.toml", "-q"});
    return runVorn(dir.path(), options);
  }
  TempDir dir;
};

TEST_F(CsvLinkTest, QuotedFieldsLinkByIdsWithPrecisionAndRecall) {
  VornRun run = link(config());
  ASSERT_EQ(run.status, 0) << run.err;
  std::istringstream rows(run.out);
  std::string header, first, second, third;
  std::getline(rows, header);
  std::getline(rows, first);
  std::getline(rows, second);
  std::getline(rows, third);
  EXPECT_EQ(header, "input_id,reference_id,weight,probability,status,tie");
  // Field 3, the probability, must be empty for the joined text to come out as a1R10link. Field 2,
  // the weight, is left out, so this test does not depend on its value.
  EXPECT_EQ(fields(first)[0] + fields(first)[1] + fields(first)[3] + fields(first)[4], "a1R10link");
  EXPECT_EQ(fields(second)[0] + fields(second)[1] + fields(second)[3] + fields(second)[4], "a2R20link");
  // A record without a partner still gets its row, with reference, weight and probability empty.
  EXPECT_EQ(third, "a3,,,,none,false");
  EXPECT_NE(run.err.find("precision          100.0%\nrecall             100.0%"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("values cut         0\ninvalid bytes      0"), std::string::npos) << run.err;
}

TEST_F(CsvLinkTest, ExplainedWeightsAddUpToTheWeight) {
  VornRun run = link(config(), {"--explain"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::istringstream rows(run.out);
  std::string row;
  std::getline(rows, row);
  // Six columns as without --explain, then three for each comparison: its weight, the input's
  // value and the reference's value, 18 in all.
  EXPECT_EQ(fields(row).size(), 6u + 4 * 3);
  EXPECT_EQ(fields(row)[6] + " " + fields(row)[9], "name.FN_weight LN_weight");
  std::getline(rows, row);
  std::vector<std::string> values = fields(row);
  ASSERT_EQ(values.size(), 18u) << row;
  int sum = 0;
  // The weights of the comparisons stand at 6, 9, 12 and 15. They must add up exactly as whole
  // numbers, so the total may not be rounded apart from its parts.
  for (size_t c = 0; c < 4; ++c) sum += std::stoi(values[6 + 3 * c]);
  EXPECT_EQ(sum, std::stoi(values[2]));
  // The input holds Kimberly: the values shown are the standardized ones that were compared, not
  // those of the file.
  EXPECT_EQ(values[7] + " " + values[8], "KIMBERLY KIMBERLY");
}

TEST_F(CsvLinkTest, TwoCandidatesOfTheBestWeightAreATie) {
  // R11 differs from R10 in its id alone, so both reach the same weight for a1. The row written is
  // that of R10, which comes first in the file, and its last column tells of the tie.
  dir.write("reference.csv", std::string(kReference) + "R11,KIMBERLY SANTIAGO,6685 HILL TERRACE,APT 13A,19450628,45006\n");
  VornRun run = link(config());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\na1,R10,"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(",link,true\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\na3,,,,none,false\n"), std::string::npos) << run.out;
}

TEST_F(CsvLinkTest, Cp1252AndUtf8LinkAlike) {
  // The literal is split because a hex escape takes every hex digit that follows: the a of "ago"
  // would otherwise become part of \xad.
  dir.write("input.csv", replaced(kInput, "Santiago", "Sant\xc3\xad" "ago"));
  VornRun utf8 = link(config(), {"--explain"});
  dir.write("input.csv", replaced(kInput, "Santiago", "Sant\xed" "ago"));
  // The encoding goes into [input] alone. The reference file keeps the default, which does no harm
  // as it is plain ASCII.
  VornRun cp1252 = link(replaced(config(), "id = \"id\"\n", "id = \"id\"\nencoding = \"cp1252\"\n"), {"--explain"});
  ASSERT_EQ(utf8.status, 0) << utf8.err;
  ASSERT_EQ(cp1252.status, 0) << cp1252.err;
  EXPECT_EQ(utf8.out, cp1252.out);
  // The bytes C3 8D are the capital of the accented letter in UTF-8. Both runs must write it so,
  // though the second read it as the single byte ED.
  EXPECT_NE(utf8.out.find("\xc3\x8d"), std::string::npos) << utf8.out;
}

// The standardizer upper-cases ASCII only: an accented small letter must
// still compare equal to its capital.
TEST_F(CsvLinkTest, AccentedSmallLettersStandardizeAsTheirCapitals) {
  dir.write("input.csv", replaced(kInput, "Santiago", "Sant\xc3\xad" "ago"));
  dir.write("reference.csv", replaced(kReference, "SANTIAGO", "SANT\xc3\x8d" "AGO"));
  VornRun run = link(config(), {"--explain"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The two values stand side by side in the explained row, the input's first. Its small letter,
  // C3 AD, has become C3 8D like the reference's.
  EXPECT_NE(run.out.find("SANT\xc3\x8d" "AGO,SANT\xc3\x8d" "AGO"), std::string::npos) << run.out;
}

TEST_F(CsvLinkTest, InvalidUtf8IsReportedOnceWithItsLine) {
  dir.write("input.csv", replaced(replaced(kInput, "Santiago", "Sant\xff"), "Zzyzx", "Zz\xfe"));
  VornRun run = link(config());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("input.csv: 2 bytes are not UTF-8 (the first on line 2)"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("encoding = \"cp1252\""), std::string::npos);
  // Searches again from just behind the first hit, so a second message of this kind would be
  // found.
  EXPECT_EQ(run.err.find("not UTF-8", run.err.find("not UTF-8") + 1), std::string::npos) << run.err;
}

TEST_F(CsvLinkTest, ShowLayoutPrintsTheDerivedFiles) {
  VornRun run = link(config(), {"--show-layout"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Each piece is looked for by itself, so their order is not checked. The MATCH line must carry
  // the m and u that kCompare gives for birth, 0.93 and 0.0005.
  for (const char *expected : {"STANDARDIZE name (1 199)", "KEYORDER name address", "XA C 30 S  ; address.XT",
                               "VAR V3_BIRTH", "MATCH CHAR BI V3_BIRTH 0.93 0.0005", "MISSING_WEIGHT NEUTRAL",
                               "CUTOFF 1000", "birth = BI"})
    EXPECT_NE(run.out.find(expected), std::string::npos) << expected << "\n" << run.out;
}

// Each fault: the configuration's text, and what the message must hold.
struct ConfigFault {
  const char *what;
  std::string text;
  // Every one of these must occur in the error output, in any order.
  std::vector<std::string> expected;
};

TEST_F(CsvLinkTest, ConfigurationFaultsNameTheLineAndWhatThereIs) {
  std::string base = config();
  std::vector<ConfigFault> faults = {
      {"unknown column", replaced(base, "zip = \"zip\"", "zip = \"zipcode\""),
       {"link.toml:13:", "no column named \"zipcode\"", "\"zip\""}},
      {"unknown field", replaced(base, "field = \"zip\"", "field = \"postcode\""),
       {"link.toml:", "the field 'postcode'", "name.FN", "birth, zip"}},
      {"unknown standardizer field", replaced(base, "name.FN", "name.QQ"), {"link.toml:", "'name.QQ'", "name.LN"}},
      {"unknown standardizer", replaced(base, "\"usaddr\"", "\"nosuch\""),
       {"link.toml:5:", "no standardizer is named 'nosuch'", "usaddr", "usname"}},
      {"process without columns", replaced(base, "address = \"street\"\n", ""),
       {"link.toml:", "'address' is in [reference.columns] but not in [input.columns]"}},
      {"field missing in one file", replaced(base, "zip = \"postcode\"\n", ""),
       {"link.toml:13:", "'zip' is in [input.columns] but not in [reference.columns]"}},
      {"mixed forms", "spec = \"a.stn\"\n" + base, {"link.toml:", "'input'", "'spec'", "line 1"}},
      {"missing cutoff", replaced(base, "cutoff = 1000\n", ""), {"link.toml", "'cutoff' is missing"}},
      {"unknown setting", replaced(base, "cutoff = 1000\n", "cutof = 1000\n"), {"link.toml:2:", "'cutof'"}},
  };
  for (const ConfigFault &fault : faults) {
    VornRun run = link(fault.text);
    // Checks that do not end the test let the remaining faults run after one has failed; what
    // tells them apart in the output.
    EXPECT_NE(run.status, 0) << fault.what;
    for (const std::string &expected : fault.expected)
      EXPECT_NE(run.err.find(expected), std::string::npos) << fault.what << ": " << expected << "\n" << run.err;
  }
}

TEST_F(CsvLinkTest, FaultsOfTheFilesNameTheirLines) {
  dir.write("input.csv", std::string(kInput) + "a1,Other,Person,2 Elm St,19800101,12345\n");
  VornRun duplicate = link(config());
  EXPECT_NE(duplicate.status, 0);
  EXPECT_NE(duplicate.err.find("input.csv:5: the id \"a1\" is also the id of the record on line 2"),
            std::string::npos) << duplicate.err;
  // Starts from kInput again, so that the duplicate id is gone and the short record is the one
  // fault left.
  dir.write("input.csv", std::string(kInput) + "a4,Short,Row\n");
  VornRun ragged = link(config());
  EXPECT_NE(ragged.status, 0);
  EXPECT_NE(ragged.err.find("input.csv:5: the record has 3 fields, the header 6"), std::string::npos) << ragged.err;
  // The same file passes once ragged is set for the input, and the short record gets a row like
  // the others.
  VornRun allowed = link(replaced(config(), "id = \"id\"\n", "id = \"id\"\nragged = true\n"));
  EXPECT_EQ(allowed.status, 0) << allowed.err;
  EXPECT_NE(allowed.out.find("\na4,"), std::string::npos) << allowed.out;
}

}  // namespace
}  // namespace vorn::testing
