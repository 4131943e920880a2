// The in-memory file set of the fuzz targets.
#include "memory_files.h"

#include <dirent.h>
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include "vorn/frame.h"

namespace fuzzfiles {
namespace {

// Names that differ only in case count as equal, so USADDR.DCT and usaddr.dct share one entry of
// the map.
struct NoCase {
  bool operator()(const std::string &a, const std::string &b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
  }
};

std::map<std::string, std::string, NoCase> files;
// The files that putInput replaced in this run, with what they held.
std::vector<std::pair<std::string, std::optional<std::string>>> replaced;
// Raised by openFile and lowered by closeFile; endRun compares it with keptStreams.
int openStreams = 0;
int keptStreams = 0;  // open streams of handles that live across runs

void quiet(const char *) {}
void toStderr(const char *text) { std::fputs(text, stderr); }
void toStream(void *stream, const char *text) { std::fputs(text, static_cast<FILE *>(stream)); }

// Any mode that does not start with r writes to /dev/null, plain reads are served from the map,
// and updating modes such as r+ or rb+ get a null pointer. mode[1] is tested for the end of the
// string before mode[2] is read.
void *openFile(const char *path, const char *mode) {
  FILE *stream = nullptr;
  if (mode[0] != 'r') {
    stream = std::fopen("/dev/null", "w");
  } else if (mode[1] != '+' && (mode[1] == '\0' || mode[2] != '+')) {
    auto found = files.find(path);
    const char *slash = std::strrchr(path, '/');
    if (found == files.end() && slash != nullptr) found = files.find(slash + 1);
    if (found == files.end()) return nullptr;
    // The stream reads the map's own string, not a copy, so the entry must not be changed or
    // erased while the stream is open.
    stream = fmemopen(found->second.data(), found->second.size(), "r");
  }
  if (stream != nullptr) ++openStreams;
  return stream;
}

int closeFile(void *stream) {
  --openStreams;
  return std::fclose(static_cast<FILE *>(stream));
}

std::string readWhole(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

bool verbose() { return std::getenv("VORN_FUZZ_VERBOSE") != nullptr; }

void start() {
  VORN_LibInit();
  VORN_cbSet(VORN_CB_PRINTF, reinterpret_cast<VORN_Callback>(verbose() ? toStderr : quiet));
  VORN_cbSet(VORN_CB_FOPEN, reinterpret_cast<VORN_Callback>(openFile));
  VORN_cbSet(VORN_CB_FCLOSE, reinterpret_cast<VORN_Callback>(closeFile));
  VORN_cbSet(VORN_CB_FPRINTF, reinterpret_cast<VORN_Callback>(toStream));
}

void addFolder(const char *folderBelowSource) {
  std::string folder = std::string(VORN_SOURCE_DIR) + "/" + folderBelowSource;
  DIR *dir = opendir(folder.c_str());
  if (dir == nullptr) {
    std::fprintf(stderr, "cannot read %s\n", folder.c_str());
    std::abort();
  }
  while (dirent *entry = readdir(dir)) {
    if (entry->d_type == DT_REG) files[entry->d_name] = readWhole(folder + "/" + entry->d_name);
  }
  closedir(dir);
}

// Without this baseline, streams held by handles that live across runs would count as leaks in
// each endRun.
void keepOpenStreams() { keptStreams = openStreams; }

void put(const std::string &name, const std::string &text) { files[name] = text; }

const std::string &content(const std::string &name) { return files.at(name); }

void putInput(const std::string &name, const uint8_t *data, size_t size) {
  auto found = files.find(name);
  // The old content is saved before it is overwritten. An empty optional records that the name did
  // not exist, so that endRun erases it instead of leaving an empty file.
  replaced.emplace_back(name, found == files.end() ? std::nullopt : std::optional<std::string>(found->second));
  files[name] = std::string(reinterpret_cast<const char *>(data), size);
}

void endRun() {
  // Only the difference counts: with 2 kept streams and 3 open, one leak is reported. Reads use
  // the map's strings in place, so this check also comes before those strings are restored.
  if (openStreams != keptStreams) {
    std::fprintf(stderr, "the library left %d stream(s) open\n", openStreams - keptStreams);
    std::abort();
  }
  for (auto &[name, text] : replaced) {
    if (text) {
      files[name] = *text;
    } else {
      files.erase(name);
    }
  }
  replaced.clear();
}

}  // namespace fuzzfiles
