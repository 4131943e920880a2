// vorn train on the link example's generated CSV files, where the truth is
// known: the estimates near the generating process, convergence, the
// seed, the checks that refuse to write, the trained configuration linking
// as well as the hand-written one, the probability column and --sweep; the
// rules file of the form by file names trained over the example's
// fixed-column files; a dedupe configuration trained on a file with
// duplicates.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <sstream>
#include <fstream>

#include "run_vorn.h"
#include "support/temp_dir.h"

namespace vorn::testing {
namespace {

// The macro must expand to a string literal, as it is joined to the next one by the compiler.
const std::string kExample = VORN_SOURCE_DIR "/examples/link/";

// The -1 stands for a summary without these figures, so a check that links is above 0 also catches
// a summary that could not be read.
struct Figures {
  long links = -1;
  long trueLinks = -1;
};

// Both figures must stand on consecutive lines, "links found" first; otherwise both stay at -1.
// Callers pass standard error, where the summary is written even with -q.
Figures figuresOf(const std::string &summary) {
  std::smatch found;
  Figures figures;
  if (std::regex_search(summary, found, std::regex("links found +(\\d+)\\ntrue links +(\\d+)"))) {
    figures.links = std::stol(found[1]);
    figures.trueLinks = std::stol(found[2]);
  }
  return figures;
}

// The CSV text with a column of value added, named header.
std::string withColumn(const std::string &text, const std::string &header, const std::string &value) {
  // The flag first is cleared in the loop's step, so just the first line gets the header. With
  // "country" and "US", "id,zip\n1,10001\n" becomes "id,zip,country\n1,10001,US\n". A last line
  // without a line end gains one.
  std::istringstream lines(text);
  std::string out;
  bool first = true;
  for (std::string line; std::getline(lines, line); first = false) out += line + "," + (first ? header : value) + "\n";
  return out;
}

class TrainCommandTest : public ::testing::Test {
 protected:
  // The CSV files are generated anew for each test, and link.toml is copied beside them, so tests
  // may change any of them without touching the example. The generator needs python3 on the path.
  void SetUp() override {
    if (!haveVornCommand()) GTEST_SKIP() << "built without the tools";
    std::string command = "python3 " + kExample + "generate.py --out " + dir.path();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    dir.write("link.toml", readFile(kExample + "link.toml"));
  }
  // The arguments are taken by value because -q is added to them here; callers need not pass it.
  VornRun vorn(std::vector<std::string> arguments) {
    arguments.push_back("-q");
    return runVorn(dir.path(), arguments);
  }
  VornRun train(std::vector<std::string> options = {}) {
    // The fixed arguments go in front, so the subcommand and configuration come first and the
    // caller's options last. A test that calls this twice overwrites report.txt.
    options.insert(options.begin(), {"train", "link.toml", "--pairs", "200000", "--report", "report.txt"});
    return vorn(options);
  }
  // The values of key at the start of a line of the trained configuration, in order.
  std::vector<double> trained(const char *key, const char *file = "link.trained.toml") {
    std::string text = readFile(dir.file(file));
    // The leading line break ties the key to the start of a line, which passes over commented
    // lines, and the " = " keeps "m" from matching match_share. A key on the very first line of
    // the file would not be found. The values come in file order, so index c is the c-th
    // comparison.
    std::regex line(std::string("\n") + key + " = ([-0-9.e]+)");
    std::vector<double> values;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it)
      values.push_back(std::stod((*it)[1]));
    return values;
  }
  // This can still be called in a test that has a local variable named trained, which hides the
  // method of that name.
  std::vector<double> trained_m(const char *file = "link.trained.toml") { return trained("m", file); }
  std::vector<double> trained_u(const char *file = "link.trained.toml") { return trained("u", file); }
  TempDir dir;
};

TEST_F(TrainCommandTest, EstimatesLieNearTheGeneratingProcess) {
  VornRun run = train();
  ASSERT_EQ(run.status, 0) << run.err;
  std::string report = readFile(dir.file("report.txt"));
  EXPECT_EQ(report.find("NOT CONVERGED"), std::string::npos) << report;
  // No --seed is passed, so 1808 is the default seed; the count comes from the --pairs that train
  // adds.
  EXPECT_NE(report.find("random pairs: 200000 drawn uniformly with seed 1808"), std::string::npos) << report;
  // Seven of the nine comparisons are listed for this block. The two left out are the last name,
  // at index 3, and the birth date, at index 7.
  EXPECT_NE(report.find("pairs of NAMEYEAR; comparisons name.FN, name.FS, name.MN, address.HN, address.SN, address.UV, zip\n"),
            std::string::npos) << report;
  std::vector<double> m = trained("m");
  std::vector<double> u = trained("u");
  // These sizes are asserted, not just expected, because the checks below index up to 8.
  ASSERT_EQ(m.size(), 9u);
  ASSERT_EQ(u.size(), 9u);
  // Last names: 7% typos and 3% married names; house numbers: 7% moved,
  // 3% slips; ZIP codes: moved, 3% left out, 3% slips.
  struct Bounds {
    size_t comparison;
    double lowM, highM, highU;
  };
  // m is the chance that a field agrees for two records of one person, u the same for a random
  // pair. With 7% typos and 3% married names about 90% of last names agree, which lies between
  // 0.85 and 0.995. The ranges are wide enough to allow for the estimate's own error.
  for (Bounds bounds : {Bounds{3, 0.85, 0.995, 0.02}, Bounds{4, 0.80, 0.99, 0.01}, Bounds{8, 0.85, 0.995, 0.01}}) {
    EXPECT_GT(m[bounds.comparison], bounds.lowM) << bounds.comparison;
    EXPECT_LT(m[bounds.comparison], bounds.highM) << bounds.comparison;
    EXPECT_LT(u[bounds.comparison], bounds.highU) << bounds.comparison;
  }
  // A comparison whose m is not above its u would count agreement as no evidence, or as evidence
  // against a match.
  for (size_t c = 0; c < m.size(); ++c) EXPECT_GT(m[c], u[c]) << c;
  // The size check comes first because the next two lines read element 0.
  ASSERT_EQ(trained("match_share").size(), 1u);
  EXPECT_GT(trained("match_share")[0], 0.05);
  EXPECT_LT(trained("match_share")[0], 0.3);
  std::string text = readFile(dir.file("link.trained.toml"));
  EXPECT_NE(text.find("# typos: CHARLOTTTE"), std::string::npos) << "comments are kept";
}

TEST_F(TrainCommandTest, TheSeedMakesTwoRunsIdentical) {
  ASSERT_EQ(train({"--seed", "7"}).status, 0);
  // The second run writes to the same two files, so the first run's contents must be held in
  // memory before it starts.
  std::string report = readFile(dir.file("report.txt"));
  std::string config = readFile(dir.file("link.trained.toml"));
  ASSERT_EQ(train({"--seed", "7"}).status, 0);
  EXPECT_EQ(readFile(dir.file("report.txt")), report);
  EXPECT_EQ(readFile(dir.file("link.trained.toml")), config);
  // A different seed must change the report, which shows that the option takes effect.
  ASSERT_EQ(train({"--seed", "8"}).status, 0);
  EXPECT_NE(readFile(dir.file("report.txt")), report);
}

TEST_F(TrainCommandTest, AnEstimateThatCannotBeTrustedIsNotWrittenWithoutForce) {
  struct Case {
    const char *what;
    std::vector<std::string> options;
    const char *problem;
  };
  // Each record gets the same country, so the field agrees for matching and random pairs alike,
  // and m and u cannot be told apart.
  std::string constant = "[[compare]]\nfield = \"country\"\nmethod = \"CHAR\"\nm = 0.9\nu = 0.1\n";
  for (const Case &fault : {Case{"iteration limit", {"--iterations", "2"}, "did not converge in 2 iterations"},
                            Case{"no separation", {}, "country: m "}}) {
    // The case without options is the one that needs changed data; the other provokes its failure
    // with --iterations alone.
    bool separating = fault.options.empty();
    std::string config = readFile(kExample + "link.toml");
    if (separating) {
      for (const char *file : {"input.csv", "reference.csv"})
        dir.write(file, withColumn(readFile(dir.file(file)), "country", "US"));
      // The pattern matches the zip line of the input's columns and that of the reference's,
      // whether named zip or zip_code. "$&" puts the matched line back, and the country line
      // follows it.
      config = std::regex_replace(config, std::regex("zip = \"zip(_code)?\"\n"), "$&country = \"country\"\n");
      config += constant;
    }
    dir.write("link.toml", config);
    // The forced run of the previous case leaves this file behind, which would make the check that
    // nothing was written fail.
    std::remove(dir.file("link.trained.toml").c_str());
    VornRun refused = train(fault.options);
    EXPECT_EQ(refused.status, 1) << fault.what << refused.err;
    EXPECT_NE(refused.err.find("link.trained.toml was not written; --force writes it anyway"), std::string::npos)
        << refused.err;
    // The report is written even when the configuration is refused, so the user can see which
    // estimate was at fault.
    EXPECT_NE(readFile(dir.file("report.txt")).find(fault.problem), std::string::npos) << fault.what;
    EXPECT_FALSE(std::ifstream(dir.file("link.trained.toml")).good()) << fault.what;
    // The same options are run again with --force, so the refusal and the writing differ in that
    // option alone.
    std::vector<std::string> forced = fault.options;
    forced.push_back("--force");
    VornRun written = train(forced);
    EXPECT_EQ(written.status, 0) << fault.what << written.err;
    EXPECT_TRUE(std::ifstream(dir.file("link.trained.toml")).good()) << fault.what;
  }
}

TEST_F(TrainCommandTest, TheTrainedConfigurationLinksAboutAsWellAsTheHandWrittenOne) {
  // The hand-written configuration's run is the baseline. Both runs read the same generated files,
  // so their figures can be compared directly.
  VornRun hand = vorn({"link", "link.toml", "-o", "hand.csv"});
  ASSERT_EQ(hand.status, 0) << hand.err;
  ASSERT_EQ(train().status, 0);
  VornRun trained = vorn({"link", "link.trained.toml", "-o", "trained.csv"});
  ASSERT_EQ(trained.status, 0) << trained.err;
  Figures before = figuresOf(hand.err);
  Figures after = figuresOf(trained.err);
  // Both counts are divisors below, and this also stops the test when a summary could not be read.
  ASSERT_GT(before.links, 0) << hand.err;
  ASSERT_GT(after.links, 0) << trained.err;
  // Recall at least the hand-written one's; precision within 2 points (the
  // estimate takes members of a household for one person a little more often).
  EXPECT_GE(after.trueLinks, before.trueLinks);
  // The 100.0 makes the division a floating-point one. For example, 950 true of 1000 links is
  // 95.0%, so 960 of 1030, about 93.2%, passes the limit of 93.0%.
  EXPECT_GE(100.0 * after.trueLinks / after.links, 100.0 * before.trueLinks / before.links - 2.0);
  // The probability column: about 0.5 at the cutoff, more above it.
  std::istringstream rows(readFile(dir.file("trained.csv")));
  std::string row;
  std::getline(rows, row);
  EXPECT_EQ(row, "input_id,reference_id,weight,probability,status,tie");
  while (std::getline(rows, row)) {
    std::smatch found;
    // Rows without both a weight and a probability, or with another status, are passed over.
    if (!std::regex_search(row, found, std::regex("^[^,]*,[^,]*,(-?\\d+),([0-9.]+),(link|below)"))) continue;
    double probability = std::stod(found[2]);
    // The bounds overlap by 0.01 on each side of 0.5, so a row right at the cutoff passes under
    // either status despite rounding.
    EXPECT_TRUE(found[3] == "link" ? probability > 0.49 : probability < 0.51) << row;
  }
}

TEST_F(TrainCommandTest, SweepFiguresAreThoseOfRunsAtTheirCutoffs) {
  VornRun swept = vorn({"link", "link.toml", "--sweep", "-o", "links.csv"});
  ASSERT_EQ(swept.status, 0) << swept.err;
  // The groups are cutoff, links and true links. The match starts at a line break and stops after
  // the first percentage, leaving the next line break for the next row.
  std::regex row("\\n +(-?\\d+) +(\\d+) +(\\d+) +[0-9.]+% ");
  // Each smatch points into swept.err instead of holding a copy, so swept must stay alive and
  // unchanged while rows is used.
  std::vector<std::smatch> rows;
  for (auto it = std::sregex_iterator(swept.err.begin(), swept.err.end(), row); it != std::sregex_iterator(); ++it)
    rows.push_back(*it);
  ASSERT_GE(rows.size(), 10u) << swept.err;
  EXPECT_NE(swept.err.find("best F1 at cutoff "), std::string::npos);
  std::string config = readFile(kExample + "link.toml");
  // These are the second, middle and last rows; with ten rows, indexes 1, 5 and 9. The check for
  // at least ten rows keeps them in range.
  for (size_t r : {size_t{1}, rows.size() / 2, rows.size() - 1}) {
    // The replacement relies on link.toml holding exactly "cutoff = 1500"; with other text the
    // configuration would stay as it is and each run would use the same cutoff.
    dir.write("at.toml", std::regex_replace(config, std::regex("cutoff = 1500"), "cutoff = " + rows[r][1].str()));
    VornRun at = vorn({"link", "at.toml", "-o", "at.csv"});
    Figures figures = figuresOf(at.err);
    EXPECT_EQ(figures.links, std::stol(rows[r][2])) << rows[r][1];
    EXPECT_EQ(figures.trueLinks, std::stol(rows[r][3])) << rows[r][1];
  }
  // The dot does not match a line end, so just the truth line is removed.
  dir.write("bare.toml", std::regex_replace(config, std::regex("truth = \"truth.csv\".*\\n"), ""));
  VornRun bare = vorn({"link", "bare.toml", "--sweep"});
  EXPECT_EQ(bare.status, 2);
  EXPECT_NE(bare.err.find("--sweep needs the true pairs"), std::string::npos) << bare.err;
}

// The form by file names over the example's fixed-column files, with the
// example's specification, dictionary and rules (a copy, which is trained).
std::string fileNamesConfig(const std::string &rules) {
  // The specification and dictionary are read from the example folder, the other files from the
  // test's own. From link.conf only the text from the first [[block]] on is kept; without that
  // marker substr would throw.
  return "spec = \"" + kExample + "link.stn\"\ndictionary = \"" + kExample + "link.dct\"\nrules = \"" + rules +
         "\"\ncatalogue = \"link.xrf\"\nreference = \"reference.txt\"\ninput = \"input.txt\"\n"
         "truth = \"truth.txt\"\n" + readFile(kExample + "link.conf").substr(readFile(kExample + "link.conf").find("[[block]]"));
}

// Line ends are dropped, and a last line without one still counts, so two texts can be compared
// line by line.
std::vector<std::string> linesOf(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// The m of each MATCH of a rules text, in order.
std::vector<double> matchM(const std::string &rules) {
  std::vector<double> m;
  // Three words are skipped after MATCH and the number that follows is taken: "MATCH A B C 0.9
  // 0.1" gives 0.9.
  std::regex match("^MATCH +\\S+ +\\S+ +\\S+ +([0-9.]+)");
  for (const std::string &line : linesOf(rules)) {
    std::smatch found;
    if (std::regex_search(line, found, match)) m.push_back(std::stod(found[1]));
  }
  return m;
}

TEST_F(TrainCommandTest, ThePlainRulesFileIsTrainedInItsOwnText) {
  std::string rules = readFile(kExample + "link.rules");
  // The rules are copied because training writes its result beside them, as link.trained.rules.
  // The text is also kept for the comparison below.
  dir.write("link.rules", rules);
  dir.write("link.xrf", readFile(kExample + "link.xrf"));
  dir.write("link.conf", fileNamesConfig("link.rules"));
  VornRun run = vorn({"train", "link.conf", "--pairs", "200000", "--report", "rules-report.txt"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("trained rules written to "), std::string::npos) << run.err;
  std::string report = readFile(dir.file("rules-report.txt"));
  EXPECT_NE(report.find("vorn train: link.conf (rules "), std::string::npos) << report;
  EXPECT_NE(report.find("pairs of NAMEYEAR; comparisons UNCERT FN FIRST, CHAR FS STDFIRST"), std::string::npos) << report;
  // Only the MATCH and CUTOFF lines change, and only in their numbers.
  std::string trained = readFile(dir.file("link.trained.rules"));
  std::vector<std::string> before = linesOf(rules);
  std::vector<std::string> after = linesOf(trained);
  ASSERT_EQ(after.size(), before.size());
  // Each number becomes N, so 0.9 and 0.9137 compare as equal although their lengths differ.
  std::regex number("[0-9]*\\.?[0-9]+");
  for (size_t l = 0; l < before.size(); ++l) {
    // Comments, blank lines and other statements must come through unchanged, character for
    // character.
    if (before[l].rfind("MATCH", 0) != 0 && before[l].rfind("CUTOFF", 0) != 0) {
      EXPECT_EQ(after[l], before[l]);
      continue;
    }
    // The lines are cut to 30 characters after the replacement, so later differences in spacing do
    // not count.
    EXPECT_EQ(std::regex_replace(after[l], number, "N").substr(0, 30), std::regex_replace(before[l], number, "N").substr(0, 30));
  }
  // The same estimates as the configuration by column names over the same people.
  ASSERT_EQ(train().status, 0);
  std::vector<double> byRules = matchM(trained);
  // The local string trained hides the method, hence trained_m. Both lists must hold the
  // comparisons in the same order, as they are compared by index.
  std::vector<double> byColumns = trained_m();
  ASSERT_EQ(byRules.size(), byColumns.size());
  for (size_t c = 0; c < byRules.size(); ++c) {
    if (c == 7) continue;  // the birth dates are laid out apart
    EXPECT_NEAR(byRules[c], byColumns[c], 0.03) << c;
  }

  // vorn link reads the trained rules; with missing values weighing 0, as
  // the estimate takes them, it links about as well as the hand-written ones.
  dir.write("neutral.rules", rules + "MISSING_WEIGHT NEUTRAL\n");
  VornRun hand = vorn({"link", "link.conf", "-o", "hand.txt"});
  ASSERT_EQ(hand.status, 0) << hand.err;
  // The --rules option overrides the file named in link.conf, so the neutral copy is trained while
  // link.conf, and with it the baseline run above, keeps the hand-written rules.
  ASSERT_EQ(vorn({"train", "link.conf", "--rules", dir.file("neutral.rules"), "-o", dir.file("trained.rules"),
                  "--pairs", "200000", "--report", "rules-report.txt"}).status, 0);
  // The name matches the -o of the training run, which has to come first.
  dir.write("trained.conf", fileNamesConfig("trained.rules"));
  VornRun linked = vorn({"link", "trained.conf", "-o", "trained.txt"});
  ASSERT_EQ(linked.status, 0) << linked.err;
  Figures handFigures = figuresOf(hand.err);
  Figures trainedFigures = figuresOf(linked.err);
  ASSERT_GT(trainedFigures.links, 0) << linked.err;
  // The limits are those of the test by column names: no fewer true links, and precision at most 2
  // points lower.
  EXPECT_GE(trainedFigures.trueLinks, handFigures.trueLinks);
  EXPECT_GE(100.0 * trainedFigures.trueLinks / trainedFigures.links,
            100.0 * handFigures.trueLinks / handFigures.links - 2.0);
}

TEST_F(TrainCommandTest, TheRulesOptionIsForTheFormByFileNames) {
  dir.write("other.rules", readFile(kExample + "link.rules"));
  // The configuration here is link.toml, which gives its comparisons by column names, so the
  // option is refused with status 2.
  VornRun run = train({"--rules", dir.file("other.rules")});
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_NE(run.err.find("--rules is for the configuration by file names"), std::string::npos) << run.err;
}

// This reuses the helpers vorn and trained, but its SetUp replaces the base one, so the skip check
// is repeated and the link example is not generated. The helper train names link.toml and has
// nothing to work on here.
class DedupeTrainTest : public TrainCommandTest {
 protected:
  void SetUp() override {
    if (!haveVornCommand()) GTEST_SKIP() << "built without the tools";
    // The 3000 records are the count the report is checked for below.
    std::string command = "python3 " VORN_SOURCE_DIR "/bench/dedupe/generate.py --records 3000 --out " + dir.path();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    dir.write("dedupe.toml", readFile(VORN_SOURCE_DIR "/bench/dedupe/dedupe.toml"));
  }
};

TEST_F(DedupeTrainTest, PairsOfOneFileAreTrainedAndTheConfigurationDeduplicates) {
  VornRun hand = vorn({"link", "dedupe.toml"});
  ASSERT_EQ(hand.status, 0) << hand.err;
  VornRun run = vorn({"train", "dedupe.toml", "--pairs", "200000", "--report", "report.txt"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::string report = readFile(dir.file("report.txt"));
  EXPECT_NE(report.find("records 3000, candidate pairs "), std::string::npos) << report;
  // The words "of two records" set this report apart from that of a link run, as both records of a
  // pair come from the same file.
  EXPECT_NE(report.find("random pairs: 200000 of two records drawn uniformly with seed 1808"), std::string::npos);
  EXPECT_EQ(report.find("NOT CONVERGED"), std::string::npos) << report;
  std::string text = readFile(dir.file("dedupe.trained.toml"));
  EXPECT_NE(text.find("# above the weight of two people of one household"), std::string::npos) << "comments are kept";
  // The file must be named, since the default is the link example's trained configuration.
  std::vector<double> m = trained_m("dedupe.trained.toml");
  std::vector<double> u = trained_u("dedupe.trained.toml");
  ASSERT_EQ(m.size(), 9u);
  ASSERT_EQ(u.size(), 9u);
  for (size_t c = 0; c < m.size(); ++c) EXPECT_GT(m[c], u[c]) << c;
  // House numbers, streets and ZIP codes: a second record keeps them but
  // for slips and moves; random pairs seldom share them.
  for (size_t c : {4u, 5u, 8u}) {
    EXPECT_GT(m[c], 0.85) << c;
    EXPECT_LT(u[c], 0.02) << c;
  }
  ASSERT_EQ(trained("match_share", "dedupe.trained.toml").size(), 1u);
  // Training must leave one cutoff in the configuration, as the link run below decides by it.
  ASSERT_EQ(trained("cutoff", "dedupe.trained.toml").size(), 1u);
  VornRun deduped = vorn({"link", "dedupe.trained.toml"});
  ASSERT_EQ(deduped.status, 0) << deduped.err;
  std::smatch found;
  // Unlike figuresOf, this needs just the true links line, whatever stands before it. It gives -1
  // when the line is missing.
  auto trueLinks = [&found](const std::string &summary) {
    return std::regex_search(summary, found, std::regex("true links +(\\d+)")) ? std::stol(found[1]) : -1;
  };
  // The trained configuration must find at least as many true duplicates as the hand-written one.
  EXPECT_GE(trueLinks(deduped.err), trueLinks(hand.err)) << deduped.err;
}

}  // namespace
}  // namespace vorn::testing
