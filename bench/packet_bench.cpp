// Cost of the SQL pass-through with its XML data packet (TW9comGestore::GetSQLResult, the
// text then made into the BSTR the caller receives) at 1, 1,000 and 100,000 rows, against
// the bare engine in the same run: SQLite's C API stepping the same SELECT and writing the
// same elements, each value as SQLite gives its text, XML-escaped, into one UTF-8 string that
// grows as the packet's does, made into the BSTR the same way (bench/BareSqlite.h). The ratios of the times
// are printed at the end; the counters give the peak memory of one run over the memory before it
// ("peak_MB", the resident set's high-water mark) and the size of the BSTR ("text_MB").
//
// Goals at 100,000 rows: at most 1.5 times the bare time; peak at most 2 times the text.
#include "BareSqlite.h"
#include "Ratios.h"
#include "automation/TW9comGestore.h"
#include "core/CacheProva.h"
#include "platform/com/Bstr.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <functional>
#include <string>

namespace {

constexpr int kRepetitions = 5;
constexpr const char* kSelect = "SELECT c_codice, ds_descrizione, c_um, n_pezzi, n_quantita FROM pacchetto";

struct Fixture : cachetest::CacheWorld {
    explicit Fixture(int rows) {
        db_.Exec(
            "CREATE TABLE pacchetto (c_codice VARCHAR(20) NOT NULL PRIMARY KEY, ds_descrizione VARCHAR(80), "
            "c_um VARCHAR(5), n_pezzi INT, n_quantita FLOAT)");
        bench::BareSqlite bare(db_.Path(), SQLITE_OPEN_READWRITE);
        sqlite3_exec(bare.Handle(), "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = bare.Prepare("INSERT INTO pacchetto VALUES (?1, ?2, ?3, ?4, ?5)");
        for (int i = 0; i < rows; ++i) {
            const std::string code = "ART" + std::to_string(100000 + i);
            const std::string description =
                "Articolo numero " + std::to_string(i) + (i % 7 ? "" : " & <figli>");
            sqlite3_bind_text(st, 1, code.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, description.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 3, i % 3 ? "PZ" : "MQ", -1, SQLITE_STATIC);
            sqlite3_bind_int(st, 4, i);
            sqlite3_bind_double(st, 5, i * 0.25);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_exec(bare.Handle(), "COMMIT", nullptr, nullptr, nullptr);
    }
};

// Kilobytes of a line of /proc/self/status ("VmRSS", "VmHWM").
double StatusKilobytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1));
    return 0.0;
}

// Runs work once and reports the peak of the resident set above where it started, and the
// size of the text made.
void MeasurePeak(benchmark::State& state, const std::function<BSTR()>& work) {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5"; // the high-water mark starts again from here
    const double before = StatusKilobytes("VmRSS");
    BSTR text = work();
    const double peak = StatusKilobytes("VmHWM");
    state.counters["text_MB"] = SysStringByteLen(text) / 1e6;
    state.counters["peak_MB"] = (peak - before) * 1024 / 1e6;
    SysFreeString(text);
    malloc_trim(0);
}

void BM_Packet(benchmark::State& state) {
    Fixture f(static_cast<int>(state.range(0)));
    TW9comGestore hub(f.Manager());
    auto run = [&] { return com::AllocBstr(hub.GetSQLResult(kSelect)); };
    MeasurePeak(state, run);
    for (auto _ : state)
        SysFreeString(run());
}

// The four characters an attribute value cannot hold as they are; the rest copied as stored.
void AppendEscaped(std::string& out, const unsigned char* text, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        const char c = static_cast<char>(text[i]);
        const char* entity = c == '&'   ? "&amp;"
                             : c == '<' ? "&lt;"
                             : c == '>' ? "&gt;"
                             : c == '"' ? "&quot;"
                                        : nullptr;
        if (entity)
            out += entity;
        else
            out += c;
    }
}

void BM_PacketBare(benchmark::State& state) {
    Fixture f(static_cast<int>(state.range(0)));
    bench::BareSqlite bare(f.db_.Path());
    sqlite3_stmt* st = bare.Prepare(kSelect);
    if (!st) return state.SkipWithError(bare.Error());
    auto run = [&] {
        const int columns = sqlite3_column_count(st);
        std::string out =
            R"(<?xml version="1.0" standalone="yes"?>  <DATAPACKET Version="2.0"><METADATA><FIELDS>)";
        for (int c = 0; c < columns; ++c) {
            out += "<FIELD attrname=\"";
            out += sqlite3_column_name(st, c);
            out += "\" fieldtype=\"string\" WIDTH=\"20\"/>";
        }
        out += "</FIELDS><PARAMS/></METADATA><ROWDATA>";
        while (sqlite3_step(st) == SQLITE_ROW) {
            // The text grows as the packet's does: four times over when less than a page is left.
            constexpr std::size_t kRoom = 4096;
            if (out.capacity() - out.size() < kRoom) out.reserve(std::max(out.capacity(), kRoom) * 4);
            out += "<ROW";
            for (int c = 0; c < columns; ++c) {
                if (sqlite3_column_type(st, c) == SQLITE_NULL) continue;
                out += ' ';
                out += sqlite3_column_name(st, c);
                out += "=\"";
                AppendEscaped(out, sqlite3_column_text(st, c), sqlite3_column_bytes(st, c));
                out += '"';
            }
            out += "/>";
        }
        sqlite3_reset(st);
        out += "</ROWDATA></DATAPACKET>";
        return com::AllocBstr(out);
    };
    MeasurePeak(state, run);
    for (auto _ : state)
        SysFreeString(run());
}

// Both sides at the three sizes.
void Sizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(1)->Arg(1000)->Arg(100000)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
    bench::Counted(benchmark);
}
BENCHMARK(BM_Packet)->Apply(Sizes);
BENCHMARK(BM_PacketBare)->Apply(Sizes);

} // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(argc, argv,
                                {{"BM_Packet/1", "BM_PacketBare/1"},
                                 {"BM_Packet/1000", "BM_PacketBare/1000"},
                                 {"BM_Packet/100000", "BM_PacketBare/100000"}});
}
