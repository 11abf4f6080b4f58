// The index-card list of 99 employees (one page each, with a card text)
// rendered to PDF: time per document and bytes per page.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <stdlib.h>

#include "data/client_file.h"
#include "data/employee_file.h"
#include "data/file_names.h"
#include "platform/dos_files.h"
#include "print/pdf_render.h"
#include "reports/master_data_lists.h"
#include "session/run_state.h"

namespace {

namespace fs = std::filesystem;

// The run the lists are printed for.
vendrax::RunState& run() {
  static vendrax::RunState state;
  return state;
}

// A data directory with 99 employees and their index cards.
fs::path makeData() {
  std::string pattern = (fs::temp_directory_path() / "vendrax-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  vendrax::setDataDirectory(pattern);
  run().settings.ownerName = "Muster GmbH";
  run().today = {15, 3, 1993};
  vendrax::ClientRecord client;
  client.setNumber("1");
  client.setCompany("Muster GmbH");
  client.setStreet("Hauptstr. 1");
  run().client = {1, client};
  vendrax::createEmployeeFile(1);
  for (int e = 1; e <= 99; ++e) {
    vendrax::EmployeeRecord rec;
    for (int k = 1; k <= 48; ++k) {
      rec.setField(k, "Feld " + std::to_string(k) + " von " + std::to_string(e));
    }
    vendrax::writeEmployee(1, e, rec);
    std::ofstream card(fs::path(pattern) / vendrax::indexCardFileName(1, e), std::ios::binary);
    for (int l = 1; l <= 20; ++l) {
      card << "Karteikarte Zeile " << l << ": Notizen zu Mitarbeiter " << e << "\r\n";
    }
  }
  return pattern;
}

void BM_IndexCardListPdf(benchmark::State& state) {
  const fs::path dir = makeData();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const vendrax::PrintJob job =
        vendrax::employeeListJob(run(), vendrax::EmployeeList::indexCards);
    const std::string pdf = vendrax::renderPrintStreamPdf(job.bytes());
    bytes = pdf.size();
    benchmark::DoNotOptimize(pdf.data());
  }
  // 99 card pages and the closing page.
  constexpr int pages = 100;
  state.counters["pages"] = pages;
  state.counters["KB_per_page"] = static_cast<double>(bytes) / pages / 1024;
  fs::remove_all(dir);
}

// The rendering alone, from the finished stream.
void BM_IndexCardListRenderOnly(benchmark::State& state) {
  const fs::path dir = makeData();
  const std::string stream =
      vendrax::employeeListJob(run(), vendrax::EmployeeList::indexCards).bytes();
  for (auto _ : state) {
    const std::string pdf = vendrax::renderPrintStreamPdf(stream);
    benchmark::DoNotOptimize(pdf.data());
  }
  fs::remove_all(dir);
}

BENCHMARK(BM_IndexCardListPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexCardListRenderOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
