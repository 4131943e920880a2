// The disk index against two embedded stores on the same key-pointer work:
// record pointers 1 .. N inserted in order under blocking keys shaped like
// the link example's (SURNAME\YYYYMMDD, surnames as skewed as real ones),
// then each key looked up with all its pointers listed.  vorn goes through
// the exported interface with the settings that vorn index build and
// vorn link use; LMDB keeps the pointers as sorted duplicates of the key,
// SQLite in a table with an index on key and pointer.  Each run reports inserts
// and looked-up keys per second, the file sizes and vorn's ratio to each
// peer (vorn_per_lmdb_insert ...).  The 10,000,000-pointer case runs when
// VORN_BENCH_LARGE=1 is set.
#include <benchmark/benchmark.h>
#include <lmdb.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "pipeline/index/index_files.h"
#include "vorn/vorn.h"

namespace {

constexpr int kSurnames = 50000;
// A name's weight is 1 / (rank + 30), so rank 0 weighs 1/30 and rank 30 half as much. A larger
// offset flattens the skew.
constexpr double kSurnameSkewOffset = 30;  // the commonest name carries about 0.4% of the keys

struct Workload {
  std::vector<std::string> keys;
  std::vector<uint32_t> keyOfPointer;  // pointer n + 1 goes under keys[keyOfPointer[n]]
  std::vector<uint32_t> lookupOrder;
};

// A made-up surname for each rank, all different.
std::string surname(int rank) {
  static const char *kSyllables[] = {"MA", "RO", "SEN", "KI", "LO", "BER", "TA", "NIS", "VAN", "DO",
                                     "HAR", "LI",  "GOR", "PE", "WIL", "SON", "CHE", "MUR", "EZ", "TON"};
  constexpr int kCount = sizeof kSyllables / sizeof kSyllables[0];
  std::string name;
  // Writes rank + 20 in base 20, lowest digit first, one syllable a digit. Adding 20 gives at
  // least two syllables: rank 0 becomes 20, digits 0 and 1, "MARO". No syllable begins another, so
  // different digits cannot spell the same name; a new syllable must keep to that.
  for (int rest = rank + kCount; rest > 0; rest /= kCount) name += kSyllables[rest % kCount];
  return name;
}

// Draws distinct keys, then deals the pointers out to them, from one generator with a fixed seed.
// pairs must be at least keyCount, or some keys get no pointer.
Workload makeWorkload(size_t pairs, size_t keyCount) {
  std::vector<double> weights(kSurnames);
  for (int rank = 0; rank < kSurnames; ++rank) weights[rank] = 1.0 / (rank + kSurnameSkewOffset);
  std::discrete_distribution<int> pickSurname(weights.begin(), weights.end());
  std::mt19937 random(17);
  Workload work;
  std::unordered_set<std::string> seen;
  char date[16];
  while (work.keys.size() < keyCount) {
    std::snprintf(date, sizeof date, "%04u%02u%02u", 1920 + static_cast<unsigned>(random() % 85),
                  1 + static_cast<unsigned>(random() % 12), 1 + static_cast<unsigned>(random() % 28));
    std::string key = surname(pickSurname(random)) + "\\" + date;
    // A key drawn before is dropped and another drawn, so the loop ends only if keyCount distinct
    // keys can be made.
    if (seen.insert(key).second) work.keys.push_back(key);
  }
  work.keyOfPointer.resize(pairs);
  // The first keyCount entries give each key one pointer and the rest fall at random; with
  // 1,000,000 pairs over 100,000 keys that is ten a key on average. The shuffle then scatters
  // those first entries over the insert order.
  for (size_t n = 0; n < pairs; ++n) work.keyOfPointer[n] = n < keyCount ? n : random() % keyCount;
  std::shuffle(work.keyOfPointer.begin(), work.keyOfPointer.end(), random);
  work.lookupOrder.resize(keyCount);
  for (size_t n = 0; n < keyCount; ++n) work.lookupOrder[n] = n;
  std::shuffle(work.lookupOrder.begin(), work.lookupOrder.end(), random);
  return work;
}

struct Folder {
  Folder() {
    char pattern[] = "/tmp/vorn-peer-XXXXXX";
    path = mkdtemp(pattern);
  }
  // Each run function declares its Folder before anything else, so the files outlast both timed
  // phases and the size reading in finish.
  ~Folder() { std::filesystem::remove_all(path); }
  std::string path;
};

// What one store did: rates and the size of its files.
struct Figures {
  double insertsPerSecond = 0;
  double lookupsPerSecond = 0;
  double fileMiB = 0;
  bool complete = true;  // every pointer listed again
};

double secondsOf(const std::function<void()> &work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Call this once the store is closed and while its folder still exists, as the size is read from
// the file at path. Inserts are counted in pointers but lookups in keys, however many pointers
// each key lists.
void finish(Figures *figures, const Workload &work, double insertSeconds, double lookupSeconds, size_t listed,
            const std::string &path) {
  figures->insertsPerSecond = work.keyOfPointer.size() / insertSeconds;
  figures->lookupsPerSecond = work.keys.size() / lookupSeconds;
  figures->fileMiB = std::filesystem::file_size(path) / 1048576.0;
  figures->complete = listed == work.keyOfPointer.size();
}

// The name PEER must match the INDEX line of the catalogue that runVorn writes. access is 1 for
// the insert phase and 0 for the lookups.
VORN_Index *openVorn(const std::string &catalogue, int32_t access) {
  const char *blocks[] = {catalogue.c_str(), nullptr};
  int32_t code;
  namespace p = vorn::pipeline;
  VORN_Index *index = VORN_dbOpen("PEER", 'R', 'S', &code, p::kIndexBufferPages, p::kIndexInitialPages,
                                  p::kIndexExtensionPages, blocks, "vorn", access);
  VORN_dbSetBufferPages(index, p::kIndexPoolPages);
  return index;
}

Figures runVorn(const Workload &work) {
  static bool started = false;
  // runVorn may be called several times in a process, but the library is initialised on the first
  // call only.
  if (!started) VORN_LibInit();
  started = true;
  Folder folder;
  std::string path = folder.path + "/peer.idx";
  std::string catalogue = "FILE " + path + "\nINDEX 0 PEER\nEND\n";
  double insertSeconds = secondsOf([&] {
    VORN_Index *index = openVorn(catalogue, 1);
    VORN_dbSetInsertCacheSize(index, vorn::pipeline::kIndexInsertCacheItems);
    // Pointers start at 1 because the listing loop below takes a value of 0 or less as the end.
    for (size_t n = 0; n < work.keyOfPointer.size(); ++n)
      VORN_dbInsert(index, work.keys[work.keyOfPointer[n]].c_str(), static_cast<uint32_t>(n + 1), 0);
    // Flush and close are inside the timed work, as the commits are for the two peers, so writing
    // out counts towards the insert rate.
    VORN_dbFlush(index);
    VORN_dbClose(&index);
  });
  size_t listed = 0;
  double lookupSeconds = secondsOf([&] {
    VORN_Index *index = openVorn(catalogue, 0);
    for (uint32_t key : work.lookupOrder) {
      // A key that is not found is passed over here, but its pointers are then lacking from listed
      // and finish marks the run incomplete.
      if (VORN_dbFind(index, work.keys[key].c_str()) != 0) continue;
      while (VORN_dbGetNext(index) > 0) ++listed;
    }
    VORN_dbClose(&index);
  });
  Figures figures;
  finish(&figures, work, insertSeconds, lookupSeconds, listed, path);
  return figures;
}

Figures runLmdb(const Workload &work) {
  Folder folder;
  std::string path = folder.path + "/peer.mdb";
  MDB_env *env;
  mdb_env_create(&env);
  // The map size is the most the database may grow to, here 8 GiB. Puts beyond it fail, which
  // would show only as a short count in listed.
  mdb_env_set_mapsize(env, size_t{8} << 30);
  // MDB_NOSUBDIR makes path the data file itself rather than a directory, which lets finish take
  // its size.
  mdb_env_open(env, path.c_str(), MDB_NOSUBDIR, 0644);
  MDB_dbi dbi;
  double insertSeconds = secondsOf([&] {
    MDB_txn *txn;
    mdb_txn_begin(env, nullptr, 0, &txn);
    // The flags keep each key's pointers sorted as fixed-size native integers. The handle stays
    // valid after the commit, so the lookup phase uses it without opening the database again.
    mdb_dbi_open(txn, nullptr, MDB_DUPSORT | MDB_DUPFIXED | MDB_INTEGERDUP, &dbi);
    for (size_t n = 0; n < work.keyOfPointer.size(); ++n) {
      const std::string &key = work.keys[work.keyOfPointer[n]];
      uint32_t pointer = static_cast<uint32_t>(n + 1);
      MDB_val keyValue = {key.size(), const_cast<char *>(key.data())};
      MDB_val data = {sizeof pointer, &pointer};
      mdb_put(txn, dbi, &keyValue, &data, 0);
    }
    mdb_txn_commit(txn);
  });
  size_t listed = 0;
  double lookupSeconds = secondsOf([&] {
    MDB_txn *txn;
    mdb_txn_begin(env, nullptr, MDB_RDONLY, &txn);
    MDB_cursor *cursor;
    mdb_cursor_open(txn, dbi, &cursor);
    for (uint32_t key : work.lookupOrder) {
      MDB_val keyValue = {work.keys[key].size(), const_cast<char *>(work.keys[key].data())};
      MDB_val data;
      // MDB_SET goes to the first pointer of exactly this key and MDB_NEXT_DUP steps through the
      // others. Past the last one it returns a nonzero code, which ends the loop, as does a key
      // that is absent.
      for (int found = mdb_cursor_get(cursor, &keyValue, &data, MDB_SET); found == 0;
           found = mdb_cursor_get(cursor, &keyValue, &data, MDB_NEXT_DUP))
        ++listed;
    }
    // The cursor of a read-only transaction has to be closed explicitly. Aborting loses nothing
    // here, since nothing was written.
    mdb_cursor_close(cursor);
    mdb_txn_abort(txn);
  });
  mdb_env_close(env);
  Figures figures;
  finish(&figures, work, insertSeconds, lookupSeconds, listed, path);
  return figures;
}

Figures runSqlite(const Workload &work) {
  Folder folder;
  std::string path = folder.path + "/peer.db";
  sqlite3 *db;
  sqlite3_open(path.c_str(), &db);
  // The index holds pointer as well as key, so the lookup query can be answered from the index
  // without reading the table.
  sqlite3_exec(db, "CREATE TABLE pairs(key TEXT, pointer INTEGER); CREATE INDEX pairs_key ON pairs(key, pointer);", nullptr,
               nullptr, nullptr);
  double insertSeconds = secondsOf([&] {
    // One transaction spans all inserts; without it SQLite would commit after each row.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert;
    sqlite3_prepare_v2(db, "INSERT INTO pairs VALUES(?, ?)", -1, &insert, nullptr);
    for (size_t n = 0; n < work.keyOfPointer.size(); ++n) {
      const std::string &key = work.keys[work.keyOfPointer[n]];
      // SQLITE_STATIC means SQLite keeps no copy of the text, so the key must stay in place while
      // bound. work is const and outlives the statement.
      sqlite3_bind_text(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      sqlite3_bind_int64(insert, 2, static_cast<sqlite3_int64>(n + 1));
      sqlite3_step(insert);
      // A stepped statement must be reset before new values can be bound to it.
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  });
  size_t listed = 0;
  double lookupSeconds = secondsOf([&] {
    sqlite3_stmt *select;
    sqlite3_prepare_v2(db, "SELECT pointer FROM pairs WHERE key = ?", -1, &select, nullptr);
    for (uint32_t key : work.lookupOrder) {
      const std::string &text = work.keys[key];
      sqlite3_bind_text(select, 1, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
      while (sqlite3_step(select) == SQLITE_ROW) ++listed;
      sqlite3_reset(select);
    }
    // The statement must be finalized before the connection closes, as sqlite3_close refuses while
    // one is left.
    sqlite3_finalize(select);
  });
  sqlite3_close(db);
  Figures figures;
  finish(&figures, work, insertSeconds, lookupSeconds, listed, path);
  return figures;
}

void report(benchmark::State &state, const char *name, const Figures &figures) {
  std::string prefix = name;
  state.counters[prefix + "_insert_per_s"] = figures.insertsPerSecond;
  state.counters[prefix + "_lookup_keys_per_s"] = figures.lookupsPerSecond;
  state.counters[prefix + "_file_MiB"] = figures.fileMiB;
}

// Above 1, the insert and lookup ratios mean vorn is faster, but the file ratio means its file is
// larger. Rates of 300,000 and 200,000 inserts per second give 1.5.
void reportRatio(benchmark::State &state, const char *peer, const Figures &vorn, const Figures &other) {
  std::string prefix = std::string("vorn_per_") + peer;
  state.counters[prefix + "_insert"] = vorn.insertsPerSecond / other.insertsPerSecond;
  state.counters[prefix + "_lookup"] = vorn.lookupsPerSecond / other.lookupsPerSecond;
  state.counters[prefix + "_file"] = vorn.fileMiB / other.fileMiB;
}

// args: pointers, keys
void BM_PeerIndex(benchmark::State &state) {
  // Made once, outside the timed loop, so all three stores get the same keys in the same insert
  // and lookup order.
  Workload work = makeWorkload(static_cast<size_t>(state.range(0)), static_cast<size_t>(state.range(1)));
  for (auto _ : state) {
    Figures vorn = runVorn(work);
    Figures lmdb = runLmdb(work);
    Figures sqlite = runSqlite(work);
    if (!vorn.complete || !lmdb.complete || !sqlite.complete) state.SkipWithError("pointers lost");
    report(state, "vorn", vorn);
    report(state, "lmdb", lmdb);
    report(state, "sqlite", sqlite);
    reportRatio(state, "lmdb", vorn, lmdb);
    reportRatio(state, "sqlite", vorn, sqlite);
  }
}
// One iteration is a full load and lookup in every store. The counters are assigned, not summed,
// so further iterations would leave only the last one's figures.
BENCHMARK(BM_PeerIndex)->ArgNames({"pointers", "keys"})->Args({1000000, 100000})->Iterations(1)->Unit(
    benchmark::kSecond);

// The initialiser runs before main and registers the case as a side effect. Only the variable's
// presence is tested, so even VORN_BENCH_LARGE=0 turns the case on.
bool largeRegistered = std::getenv("VORN_BENCH_LARGE") != nullptr &&
                       benchmark::RegisterBenchmark("BM_PeerIndex", BM_PeerIndex)
                               ->ArgNames({"pointers", "keys"})
                               ->Args({10000000, 1000000})
                               ->Iterations(1)
                               ->Unit(benchmark::kSecond) != nullptr;

}  // namespace
