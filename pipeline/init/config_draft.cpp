// Writing the configuration: the files and their columns, the fields'
// widths, a comparison for each shared field, the blocking keys that the
// shared fields allow, and a cutoff from the comparisons' weights.
#include "pipeline/init/config_draft.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "pipeline/host/error.h"

namespace vorn::pipeline {
namespace {

// One shared field can bring several comparisons: needs is what a RecordPlan is asked for, while
// field is the name written to the configuration, which for names and addresses is a part made by
// the standardizer.
struct Comparison {
  const char *needs;  // the field the files must share
  const char *field;
  const char *method;
  // Both must lie strictly between 0 and 1, because the weights take logarithms of m/u and
  // (1-m)/(1-u), and m must be above u for agreement to count in favour.
  double m, u;
  int param;  // 0: none
  const char *note;
};

// The starting probabilities; the name and address ones are those of the
// link example, which fit names and US street addresses.
const Comparison kComparisons[] = {
    {"name", "name.FN", "UNCERT", 0.85, 0.02, 700, "the first name: typos still agree in part"},
    {"name", "name.FS", "CHAR", 0.90, 0.02, 0, "its standard form: BILL and WILLIAM are both WILLIAM"},
    {"name", "name.MN", "PREFIX", 0.80, 0.10, 0, "middle names: an initial agrees with the whole name"},
    {"name", "name.LN", "UNCERT", 0.92, 0.005, 700, "the last name"},
    {"address", "address.HN", "CHAR", 0.85, 0.01, 0, "the house number"},
    {"address", "address.SN", "UNCERT", 0.85, 0.01, 700, "the street name"},
    {"address", "address.UV", "CHAR", 0.70, 0.05, 0, "the unit (apartment) number"},
    {"birth", "birth", "UNCERT", 0.93, 0.0005, 750, "the date of birth: a slip of one digit agrees in part"},
    {"zip", "zip", "UNCERT", 0.88, 0.001, 750, "the ZIP code"},
    {"city", "city", "UNCERT", 0.85, 0.05, 700, "the city"},
    {"state", "state", "CHAR", 0.95, 0.10, 0, "the state"},
    {"phone", "phone", "CHAR", 0.80, 0.0005, 0, "the phone number"},
    {"email", "email", "CHAR", 0.75, 0.0005, 0, "the email address"},
};

// The key can cut characters out of a field, as "birth[1-4]" does, so the fields to test for are
// listed apart in needs, under their plain names.
struct Block {
  const char *name;
  std::vector<const char *> key;
  std::vector<const char *> needs;
  bool fuzzy;  // then of the phonetic type Z
  // May run over several lines, but writeBlock puts "# " before the first one only; each further
  // line must bring its own or it would be read as TOML.
  const char *note;
};

// Every block whose fields are shared is written, not just the first, so that a pair missed by one
// key can still meet through another.
const Block kBlocks[] = {
    {"NAMEYEAR", {"name.LN", "birth[1-4]"}, {"name", "birth"}, true,
     "the last name, which may be misspelt (fuzzy), and the year of birth:\n# characters 1-4 of dates written "
     "year first (YYYY-MM-DD, YYYYMMDD); change the range for others"},
    {"ZIPHOUSE", {"zip", "address.HN"}, {"zip", "address"}, false, "the ZIP code and the house number: people who did not move"},
    {"BIRTH", {"birth"}, {"birth"}, false, "the date of birth: people who moved or changed their name"},
    {"NAMEZIP", {"name.LN", "zip"}, {"name", "zip"}, true, "the last name, fuzzy, and the ZIP code"},
};

// Used only when none of kBlocks can be built.
const Block kFallbackBlocks[] = {
    {"NAMECITY", {"name.LN", "city"}, {"name", "city"}, true, "the last name, fuzzy, and the city"},
    {"PHONE", {"phone"}, {"phone"}, false, "the phone number"},
    {"EMAIL", {"email"}, {"email"}, false, "the email address"},
    {"STREET", {"address.SN", "address.HN"}, {"address"}, false, "the street name and the house number"},
    {"NAME", {"name.LN"}, {"name"}, true, "the last name, fuzzy"},
};

// Holds each pass-through field of record_plan.cpp under the same name. Name and address are not
// here, as their fields come from the standardizers.
const struct {
  const char *field;
  int width;
} kWidths[] = {{"city", 30}, {"state", 20}, {"zip", 10}, {"birth", 10}, {"phone", 20}, {"email", 60}};

// A TOML basic string.
std::string tomlString(const std::string &text) {
  // The loop takes bytes as unsigned char: where char is signed, the bytes of a UTF-8 letter would
  // be negative, pass the test for control characters and be escaped one by one.
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// A single column is written as a plain string, several as an array: "Name", but ["First",
// "Last"]. A size above 1 means that an item already follows the bracket.
std::string tomlList(const std::vector<std::string> &items) {
  if (items.size() == 1) return tomlString(items[0]);
  std::string out = "[";
  for (const std::string &item : items) out += (out.size() > 1 ? ", " : "") + tomlString(item);
  return out + "]";
}

// %g drops trailing zeros, so 0.0005 is written as it stands in the table, where std::to_string
// would give 0.000500.
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// Made for a single call of write(), since the steps append to body_, draft_ and fullAgreement_
// and nothing resets them. It keeps references to the plans, which must outlive it.
class Draft {
 public:
  Draft(const RecordPlan &input, const RecordPlan *reference, const std::string &configPath)
      : input_(input), reference_(reference), folder_(std::filesystem::absolute(configPath).lexically_normal().parent_path()) {}

  ConfigDraft write();

 private:
  // With one file, having the field is enough; with two, both must have it. The standardizers,
  // widths, comparisons and blocks all ask here, so none of them names a field that a file lacks.
  bool shared(const std::string &field) const {
    return input_.has(field) && (reference_ == nullptr || reference_->has(field));
  }
  bool sharedAll(const std::vector<const char *> &fields) const {
    for (const char *field : fields)
      if (!shared(field)) return false;
    return true;
  }
  // Works on the text of the paths and follows no symbolic links. For a configuration in
  // /data/run, the file /data/in/a.csv becomes ../in/a.csv. The relative path is empty when there
  // is none, as between two Windows drives, and the absolute one is used instead. generic_string()
  // writes forward slashes on each platform.
  std::string pathOf(const std::string &file) const {
    std::filesystem::path whole = std::filesystem::absolute(file).lexically_normal();
    std::filesystem::path relative = whole.lexically_relative(folder_);
    return relative.empty() ? whole.generic_string() : relative.generic_string();
  }
  // Tells the plans apart by address, so it must be given input_ or *reference_ itself, not a
  // copy.
  const RecordPlan *partnerOf(const RecordPlan &plan) const {
    if (reference_ == nullptr) return nullptr;
    return &plan == &input_ ? reference_ : &input_;
  }
  void head();
  void standardizers();
  void recordFile(const char *table, const RecordPlan &plan);
  void columnsOf(const char *table, const RecordPlan &plan);
  void widths();
  void comparisons();
  void blocks();
  void writeBlock(const Block &block);
  void reportColumns(const RecordPlan &plan);

  const RecordPlan &input_;
  const RecordPlan *reference_;
  std::filesystem::path folder_;
  // All that follows the head; head() puts its own text before it.
  std::string body_;
  // Summed by comparisons() and read by head() for the cutoff.
  double fullAgreement_ = 0;  // the weight of agreement on every comparison
  ConfigDraft draft_;
};

// The order of the calls is the order of the sections in the text, except for head(), which comes
// last because its cutoff needs the sum that comparisons() makes. The report gets its lines on the
// columns first, then those that columnsOf() adds for fields without a partner.
ConfigDraft Draft::write() {
  reportColumns(input_);
  if (reference_ != nullptr) reportColumns(*reference_);
  standardizers();
  if (reference_ == nullptr) {
    recordFile("records", input_);
  } else {
    recordFile("input", input_);
    recordFile("reference", *reference_);
  }
  widths();
  comparisons();
  blocks();
  head();
  return draft_;
}

void Draft::head() {
  std::string files = reference_ == nullptr ? input_.header.path : input_.header.path + " and " + reference_->header.path;
  // Dividing by 400 before rounding gives the quarter in whole hundreds. If email is all that is
  // shared, agreement weighs 1055; 1055 / 400 is 2.64, which rounds to 3, a cutoff of 300.
  long cutoff = std::lround(fullAgreement_ / 400) * 100;
  // Keeps the cutoff above zero should the weights in kComparisons be lowered; a sum under 200
  // would round to 0.
  if (cutoff < 100) cutoff = 100;
  std::string text = "# Written by vorn init from the header rows of " + files +
                     ".\n# Check its guesses, then run vorn link on this file. Paths are taken from this file's "
                     "folder.\n\n";
  text += std::string("mode = ") + (reference_ == nullptr ? "\"dedupe\"" : "\"link\"") + "\n";
  text += "output = \"links.csv\"\n";
  text += "missing = \"neutral\"     # a comparison with a missing value adds nothing\n";
  text += "# The cutoff is a quarter of the weight that agreement on every comparison below gives (" +
          std::to_string(std::lround(fullAgreement_)) +
          "),\n# rounded to hundreds: two or three strong fields that agree reach it. Raise it for fewer false\n"
          "# links, lower it for fewer missed ones; vorn link --all shows every candidate at or above it.\n";
  text += "cutoff = " + std::to_string(cutoff) + "\n";
  // The keys of the head belong to no table, so they must stand before the first table header in
  // body_; after one, TOML would count them as that table's.
  draft_.text = text + body_;
}

// Leaves out the table header too when there is nothing to put under it.
void Draft::standardizers() {
  if (!shared("name") && !shared("address")) return;
  body_ += "\n[standardizers]\n";
  if (shared("name")) body_ += "name = \"usname\"        # US personal names: fields name.FN, name.MN, name.LN ...\n";
  if (shared("address"))
    body_ += "address = \"usaddr\"     # US street addresses: fields address.HN, address.SN, address.UV ...\n";
}

// The table's own keys have to be complete before columnsOf() opens the .columns table, which
// takes every key after it.
void Draft::recordFile(const char *table, const RecordPlan &plan) {
  body_ += std::string("\n[") + table + "]\nfile = " + tomlString(pathOf(plan.header.path)) + "\n";
  // Says the separator only when the file's extension does not imply it, such as a semicolon in a
  // .csv file.
  if (!plan.header.separatorImplied)
    body_ += plan.header.separator == '\t' ? "format = \"tsv\"\n"
                                           : "separator = " + tomlString(std::string(1, plan.header.separator)) + "\n";
  if (!plan.header.utf8) body_ += "encoding = \"cp1252\"    # the file is not UTF-8\n";
  if (plan.idColumn.empty())
    body_ += "# id = \"COLUMN\"          # no id column was found: a record's id is its number from 1\n";
  else
    body_ += "id = " + tomlString(plan.idColumn) + "\n";
  columnsOf(table, plan);
}

// With one file partnerName stays empty but is never printed: only fields that the plan has are
// passed to the lambda below, and in that mode each of those counts as shared.
void Draft::columnsOf(const char *table, const RecordPlan &plan) {
  body_ += std::string("\n[") + table + ".columns]\n";
  const RecordPlan *partner = partnerOf(plan);
  std::string partnerName = partner == nullptr ? "" : partner->header.path;
  // A field that only one file has is kept as a comment line, so that the user sees the guess and
  // can enable it once the other file has a partner for it. The report says the same.
  auto field = [&](const std::string &name, const std::vector<std::string> &columns) {
    if (shared(name)) {
      body_ += name + " = " + tomlList(columns) + "\n";
      return;
    }
    body_ += "# " + name + " = " + tomlList(columns) + "   # " + partnerName + " has no partner for it\n";
    draft_.report.push_back(plan.header.path + ": " + name + " (" + tomlList(columns) + ") has no partner in " +
                            partnerName + ": not compared");
  };
  if (!plan.nameColumns.empty()) field("name", plan.nameColumns);
  if (!plan.addressColumns.empty()) field("address", plan.addressColumns);
  for (const PassThrough &passed : plan.passThrough) field(passed.field, {passed.column});
  // Recognises the columns without a use by the first word of the text that planRecords() gave
  // them, "not placed" or "left out". If that wording changes, these tests must change with it.
  for (const PlacedColumn &column : plan.columns)
    if (column.use.compare(0, 3, "not") == 0 || column.use.compare(0, 4, "left") == 0)
      body_ += "# " + tomlString(column.column) + " is " + column.use + "\n";
}

void Draft::widths() {
  for (const auto &entry : kWidths)
    if (shared(entry.field))
      body_ += std::string("\n[fields.") + entry.field + "]\nwidth = " + std::to_string(entry.width) + "\n";
}

// Must run before head(), as it also adds up the weight of full agreement.
void Draft::comparisons() {
  body_ += "\n# The comparisons. m is the chance that the field agrees when the two records are one person,\n"
           "# u the chance that it agrees for two people taken at random: agreement adds 100 x log2(m/u)\n"
           "# to the weight, disagreement 100 x log2((1-m)/(1-u)). These are starting values:\n"
           "# vorn train will estimate them from the files.\n";
  bool any = false;
  for (const Comparison &comparison : kComparisons) {
    if (!shared(comparison.needs)) continue;
    any = true;
    // The same formula as in the text above: m 0.85 and u 0.02 for the first name give 100 x
    // log2(42.5), about 541.
    fullAgreement_ += 100 * std::log2(comparison.m / comparison.u);
    body_ += std::string("\n[[compare]]                  # ") + comparison.note + "\nfield = " + tomlString(comparison.field) +
             "\nmethod = " + tomlString(comparison.method) + "\nm = " + number(comparison.m) +
             "\nu = " + number(comparison.u) + "\n";
    if (comparison.param != 0) body_ += "param = " + std::to_string(comparison.param) + "\n";
  }
  if (!any)
    failUsage("vorn init: " + (reference_ == nullptr ? input_.header.path + " has"
                                                     : input_.header.path + " and " + reference_->header.path + " share") +
              " no column that it could place (names, addresses, city, state, ZIP, date of birth, phone, "
              "email): name the columns as those are usually named, or write the configuration by hand");
}

// The fallback blocks are tried only when no block of the first table fits. Names, a city and a
// phone without birth date or ZIP code, for example, give NAMECITY, PHONE and NAME. A state alone
// gets through comparisons() but fits no block, and ends in failUsage.
void Draft::blocks() {
  body_ += "\n# The blocking keys: a record is a candidate for another when the two share one of them.\n";
  bool any = false;
  for (const Block &block : kBlocks)
    if (sharedAll(block.needs)) {
      writeBlock(block);
      any = true;
    }
  if (any) return;
  for (const Block &block : kFallbackBlocks)
    if (sharedAll(block.needs)) {
      writeBlock(block);
      any = true;
    }
  if (!any)
    failUsage("vorn init: no blocking key can be built from the fields found (a last name, a date of birth, a ZIP "
              "code, a house number, a city, a phone or an email): write the [[block]] tables by hand");
}

// The key is written as an array even when it has one field, unlike the columns that tomlList()
// writes.
void Draft::writeBlock(const Block &block) {
  std::vector<std::string> key(block.key.begin(), block.key.end());
  body_ += std::string("\n# ") + block.note + "\n[[block]]\nname = " + tomlString(block.name) + "\nkey = [";
  for (size_t i = 0; i < key.size(); ++i) body_ += (i > 0 ? ", " : "") + tomlString(key[i]);
  body_ += "]\n";
  if (block.fuzzy) body_ += "type = \"Z\"\nfuzzy = true\n";
}

void Draft::reportColumns(const RecordPlan &plan) {
  for (const PlacedColumn &column : plan.columns) {
    std::string line = plan.header.path + ": " + tomlString(column.column) + ": ";
    // The use of a column without a role already begins with "not placed", which roleName() would
    // only repeat.
    if (column.role == ColumnRole::kUnknown)
      line += column.use;
    else
      line += std::string(roleName(column.role)) + ", " + column.use;
    draft_.report.push_back(line);
  }
}

}  // namespace

// The temporary Draft lives until write() has returned its result by value, so the references it
// holds are not used after the call.
ConfigDraft draftConfig(const RecordPlan &input, const RecordPlan *reference, const std::string &configPath) {
  return Draft(input, reference, configPath).write();
}

}  // namespace vorn::pipeline
