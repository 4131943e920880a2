// vorn init: the configuration it writes from two header rows (or one), read
// back as TOML; what it says it guessed; and that it replaces no file
// without --force.
#include <gtest/gtest.h>

#include <filesystem>
#include <toml++/toml.h>

#include "run_vorn.h"
#include "support/temp_dir.h"

namespace vorn::testing {
namespace {

// Runs vorn init on small files and reads the configuration it writes back as TOML, to check which
// columns were placed, compared and used for blocks. SetUp writes two files whose headers name
// similar things differently: people.csv, with semicolons, a byte-order mark and one record, and
// customers.tsv, with a header row alone. Tests run the command through vorn(), look for its
// report on standard error and read the result with written(). The last test goes further and
// links real example files with the configuration.
class InitCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!haveVornCommand()) GTEST_SKIP() << "built without the tools";
    std::filesystem::create_directory(dir.file("data"));
    dir.write("data/people.csv", "\xEF\xBB\xBFRecord ID;First Name;Surname;Street;House No;City;Zip;DOB;Notes\n"
                                 "R-1;Ann;Lee;Main St;12;Salem;01970;1980-01-02;x\n");
    dir.write("data/customers.tsv", "customer_no\tfull_name\taddress_line_1\taddress_line_2\tpostcode\t"
                                    "date_of_birth\tphone\n");
  }
  VornRun vorn(const std::vector<std::string> &arguments) { return runVorn(dir.path(), arguments); }
  // Also checks that the text is TOML at all: by default toml::parse throws on a syntax error,
  // which fails the test.
  toml::table written(const std::string &name) { return toml::parse(readFile(dir.file(name))); }

  TempDir dir;
};

// A column entry may be one string or an array of them; both become a list, and an absent entry an
// empty one. The items of an array must all be strings, since as_string() gives null for other
// types.
std::vector<std::string> texts(const toml::node_view<toml::node> node) {
  std::vector<std::string> items;
  if (node.is_string()) items.push_back(node.as_string()->get());
  if (const toml::array *array = node.as_array())
    for (const toml::node &item : *array) items.push_back(item.as_string()->get());
  return items;
}

// Keeps the order of the compare tables in the file, which the tests check as well. The
// configuration must have a compare array whose tables each hold a field.
std::vector<std::string> comparedFields(toml::table &config) {
  std::vector<std::string> fields;
  for (const toml::node &compare : *config["compare"].as_array())
    fields.push_back(compare.as_table()->at("field").as_string()->get());
  return fields;
}

TEST_F(InitCommandTest, WritesALinkConfiguration) {
  // init does not create the directory of its output file, so the first run fails; the same
  // command succeeds once conf/ exists.
  VornRun run = vorn({"init", "data/people.csv", "data/customers.tsv", "-o", "conf/link.toml"});
  EXPECT_EQ(run.status, 1);  // conf/ does not exist
  EXPECT_NE(run.err.find("vorn: conf/link.toml: cannot open for writing"), std::string::npos) << run.err;
  std::filesystem::create_directory(dir.file("conf"));
  run = vorn({"init", "data/people.csv", "data/customers.tsv", "-o", "conf/link.toml"});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char *line : {"data/people.csv: \"Surname\": last name, name",
                           "data/people.csv: \"House No\": house number, address",
                           "data/people.csv: \"Notes\": not placed",
                           "data/customers.tsv: \"address_line_2\": second address line, address",
                           "data/people.csv: city (\"City\") has no partner in data/customers.tsv",
                           "data/customers.tsv: phone (\"phone\") has no partner in data/people.csv",
                           "vorn init: wrote conf/link.toml"})
    EXPECT_NE(run.err.find(line), std::string::npos) << line << "\n" << run.err;

  toml::table config = written("conf/link.toml");
  EXPECT_EQ(config["mode"].value_or(""), std::string("link"));
  EXPECT_EQ(config["missing"].value_or(""), std::string("neutral"));
  EXPECT_GT(config["cutoff"].value_or(0), 0);
  EXPECT_EQ(config["standardizers"]["name"].value_or(""), std::string("usname"));
  EXPECT_EQ(config["standardizers"]["address"].value_or(""), std::string("usaddr"));
  // Paths are written relative to the configuration, not to the directory the command ran in: from
  // conf/, the data lies one level up.
  EXPECT_EQ(config["input"]["file"].value_or(""), std::string("../data/people.csv"));
  // The extension .csv would suggest a comma, so the separator found in the header has to be
  // written down.
  EXPECT_EQ(config["input"]["separator"].value_or(""), std::string(";"));
  EXPECT_EQ(config["input"]["id"].value_or(""), std::string("Record ID"));
  EXPECT_EQ(texts(config["input"]["columns"]["name"]), (std::vector<std::string>{"First Name", "Surname"}));
  // The house number comes before the street although the header has Street first: the order is
  // that of an address, not of the file.
  EXPECT_EQ(texts(config["input"]["columns"]["address"]), (std::vector<std::string>{"House No", "Street"}));
  EXPECT_EQ(texts(config["input"]["columns"]["zip"]), (std::vector<std::string>{"Zip"}));
  // A node view of an absent key converts to false.
  EXPECT_FALSE(config["input"]["columns"]["city"]);  // the other file has none
  EXPECT_FALSE(config["reference"]["format"]);       // .tsv says it
  EXPECT_EQ(config["reference"]["id"].value_or(""), std::string("customer_no"));
  EXPECT_EQ(texts(config["reference"]["columns"]["address"]),
            (std::vector<std::string>{"address_line_1", "address_line_2"}));
  EXPECT_EQ(texts(config["reference"]["columns"]["birth"]), (std::vector<std::string>{"date_of_birth"}));
  EXPECT_EQ(config["fields"]["birth"]["width"].value_or(0), 10);
  // Name and address are compared by their parts, birth and zip whole. City and phone are missing
  // because each occurs in only one of the two files.
  EXPECT_EQ(comparedFields(config), (std::vector<std::string>{"name.FN", "name.FS", "name.MN", "name.LN", "address.HN",
                                                              "address.SN", "address.UV", "birth", "zip"}));
  std::vector<std::string> blocks;
  for (const toml::node &block : *config["block"].as_array())
    blocks.push_back(block.as_table()->at("name").as_string()->get());
  EXPECT_EQ(blocks, (std::vector<std::string>{"NAMEYEAR", "ZIPHOUSE", "BIRTH", "NAMEZIP"}));

  // Kept to show that the refused run below leaves the file as it was, byte for byte.
  std::string before = readFile(dir.file("conf/link.toml"));
  // The files are named in the other order, so an overwrite would show: the input id would change
  // from Record ID to customer_no, as it does below with --force.
  run = vorn({"init", "data/customers.tsv", "data/people.csv", "-o", "conf/link.toml"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("conf/link.toml exists already: give --force"), std::string::npos) << run.err;
  EXPECT_EQ(readFile(dir.file("conf/link.toml")), before);
  run = vorn({"init", "data/customers.tsv", "data/people.csv", "-o", "conf/link.toml", "--force"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(written("conf/link.toml")["input"]["id"].value_or(""), std::string("customer_no"));
}

TEST_F(InitCommandTest, WritesADedupeConfigurationForOneFile) {
  // With one file and no -o, the configuration goes to dedupe.toml in the working directory, so
  // the data path needs no ../ before it.
  VornRun run = vorn({"init", "data/customers.tsv"});
  ASSERT_EQ(run.status, 0) << run.err;
  toml::table config = written("dedupe.toml");
  EXPECT_EQ(config["mode"].value_or(""), std::string("dedupe"));
  // A dedupe configuration describes its one file under records, where a link has input and
  // reference.
  EXPECT_FALSE(config["input"]);
  EXPECT_EQ(config["records"]["file"].value_or(""), std::string("data/customers.tsv"));
  EXPECT_EQ(texts(config["records"]["columns"]["phone"]), (std::vector<std::string>{"phone"}));
  // A single file needs no partner for a column, so phone, left out of the link above, is compared
  // here.
  EXPECT_EQ(comparedFields(config).back(), "phone");
}

TEST_F(InitCommandTest, RefusesFilesItCannotPlace) {
  dir.write("odd.csv", "alpha,beta\n");
  // The byte \xDF is not UTF-8 on its own, and the literal is split after it because e is a
  // hexadecimal digit. The command must still answer with a message of its own.
  dir.write("latin.csv", "Stra\xDF" "e,Stadt\n");
  dir.write("empty.csv", "");
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"init", "odd.csv", "data/people.csv"}, "share no column that it could place"},
      {{"init", "latin.csv"}, "has no column that it could place"},
      {{"init", "empty.csv"}, "empty.csv: no header row naming the columns"},
  };
  // Only a status other than 0 is asked for; the message tells the cases apart.
  for (const Case &c : cases) {
    VornRun run = vorn(c.arguments);
    EXPECT_NE(run.status, 0) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // No refusal may leave a configuration behind; dedupe.toml is where a run with one file writes
  // by default.
  EXPECT_FALSE(std::filesystem::exists(dir.file("link.toml")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("dedupe.toml")));
}


// What init writes for the link example's two files links them: it reads
// unchanged, and finds most of the true pairs without a false one.
TEST_F(InitCommandTest, TheConfigurationItWritesLinksTheExample) {
  // VORN_SOURCE_DIR has to be a string literal, for it is joined to the path by the preprocessed
  // text alone.
  const std::string example = VORN_SOURCE_DIR "/examples/link/";
  // Copies go to the temporary directory, so that init names them by plain file names and link
  // finds them beside link.toml.
  for (const char *name : {"input.csv", "reference.csv", "truth.csv"})
    std::filesystem::copy_file(example + name, dir.file(name));
  ASSERT_EQ(vorn({"init", "input.csv", "reference.csv", "-o", "link.toml"}).status, 0);
  VornRun run = vorn({"-q", "link", "link.toml", "--truth", "truth.csv", "-o", "links.csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Precision must be exactly 100.0%, so a single false link that lowers the printed figure fails
  // the test; recall below only has to reach 90.
  EXPECT_NE(run.err.find("precision          100.0%"), std::string::npos) << run.err;
  size_t at = run.err.find("recall             ");
  ASSERT_NE(at, std::string::npos) << run.err;
  // The label and its padding take 19 characters, and the number starts after them. std::stod
  // skips leading blanks and stops at the percent sign, so 95.0% would read as 95.0.
  EXPECT_GE(std::stod(run.err.substr(at + 19)), 90.0) << run.err;
}

}  // namespace
}  // namespace vorn::testing
