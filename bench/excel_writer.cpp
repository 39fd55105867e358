// The Excel writer against libxlsxwriter used directly, in one run:
// 100,000 cells written with SetText and saved (goal: at most 2 times the
// direct time), 10,000 ranges formatted (merge, borders, font, number
// format) and saved (goal: at most 2), Sum over 100,000 cells, and the peak
// memory of a process that writes 1,000,000 cells (goal: at most 200 MB).
// The same cells and ranges put straight into the Excel server's engine
// show what the dispatch calls add.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <string>

#include "bench/BenchServer.h"
#include "platform/base/TextCodec.h"
#include "reports/excel/ExcelCal.h"
#include "servers/excel/WorkbookFiles.h"

namespace {

// Does the same spreadsheet work by three routes: through CExcelCal and the registered server,
// through libxlsxwriter, and through the server's workbook engine called directly. The cell
// helpers give all three the same contents, and the range loops use the same positions. Each
// route's median is set against the libxlsxwriter one, so the gap between writer and engine shows
// the cost of the calls between them. Sum and peak memory are measured for the writer alone.
constexpr long kRows = 10000;  // of 10 columns: 100,000 cells
constexpr long kCols = 10;
constexpr long kRanges = 10000;

using zeqx_bench::TheScratch;

// Uses File and not Fresh, so the workbook of an earlier repetition may still be there when Save
// runs.
std::wstring WideFile(const char* name) { return zeqx::Utf8ToWide(TheScratch().File(name)); }

// The text the writer and the direct run both put in a cell; every fourth
// cell gets a number instead.
std::wstring CellText(long row, long col) { return L"r" + std::to_wstring(row) + L"c" + std::to_wstring(col); }
// Picks one cell in four of each column: in row 1 these are columns 3 and 7. Of the 100,000 cells,
// 25,000 get numbers and 75,000 get text.
bool IsNumberCell(long row, long col) { return (row + col) % 4 == 0; }

// On failure the benchmark is already marked as skipped, and the caller must return at once
// without using excel further.
bool StartExcel(QX::CExcelCal& excel, benchmark::State& state) {
  if (excel.RunExcel(0) != 1) {
    state.SkipWithError("Excel did not start (is the server registered?)");
    return false;
  }
  excel.AddNewWorkbook(nullptr, 1);
  return true;
}

// Rows and columns count from 1. Row 1 begins with the text r1c1, and its column 3 gets the number
// 1 * 0.5 + 3 = 3.5. The timed benchmark and the memory benchmark both fill their sheets here.
void WriteCells(QX::CExcelCal& excel, long rows) {
  for (long row = 1; row <= rows; ++row) {
    for (long col = 1; col <= kCols; ++col) {
      if (IsNumberCell(row, col)) {
        excel.SetText(row, col, row * 0.5 + col);
      } else {
        excel.SetText(row, col, CString(CellText(row, col)));
      }
    }
  }
}

void BM_WriterSetTextAndSave(benchmark::State& state) {
  for (auto _ : state) {
    // A new Excel for each pass. Starting it and adding the workbook are part of the measured
    // time; ExitExcel below is not.
    QX::CExcelCal excel;
    if (!StartExcel(excel, state)) return;
    WriteCells(excel, kRows);
    excel.Save(WideFile("writer.xlsx").c_str(), 1);
    state.PauseTiming();
    excel.ExitExcel();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRows * kCols);
}

void BM_XlsxwriterCellsAndSave(benchmark::State& state) {
  for (auto _ : state) {
    lxw_workbook* workbook = workbook_new(TheScratch().File("direct.xlsx").c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    // The writer's SetText also gives each cell font size 9, so the direct run must carry a format
    // too for the work to be equal.
    lxw_format* size9 = workbook_add_format(workbook);
    format_set_font_size(size9, 9);
    for (long row = 1; row <= kRows; ++row) {
      for (long col = 1; col <= kCols; ++col) {
        if (IsNumberCell(row, col)) {
          // libxlsxwriter counts rows and columns from 0, hence the - 1; the value still uses the
          // 1-based numbers so that it matches the writer's.
          worksheet_write_number(sheet, row - 1, col - 1, row * 0.5 + col, size9);
        } else {
          worksheet_write_string(sheet, row - 1, col - 1, zeqx::WideToUtf8(CellText(row, col)).c_str(), size9);
        }
      }
    }
    // This call writes the file and frees the workbook with its sheet and formats, so the saving
    // is timed here too.
    workbook_close(workbook);
  }
  state.SetItemsProcessed(state.iterations() * kRows * kCols);
}

void BM_WriterSum(benchmark::State& state) {
  QX::CExcelCal excel;
  if (!StartExcel(excel, state)) return;
  // Filled before the timing loop, so only Sum is measured. Each cell holds its column number, so
  // a row adds up to 55 and the whole range to 550,000.
  for (long row = 1; row <= kRows; ++row) {
    for (long col = 1; col <= kCols; ++col) excel.SetText(row, col, static_cast<double>(col));
  }
  excel.SetOperRange(1, 1, kRows, kCols);
  double total = 0;
  for (auto _ : state) total = excel.Sum();
  benchmark::DoNotOptimize(total);
  state.SetItemsProcessed(state.iterations() * kRows * kCols);
  excel.ExitExcel();
}

// Ranges of two cells, one under the other: merged, bordered, bold and
// formatted "0.00".
void BM_WriterFormatRangesAndSave(benchmark::State& state) {
  for (auto _ : state) {
    QX::CExcelCal excel;
    if (!StartExcel(excel, state)) return;
    for (long i = 0; i < kRanges; ++i) {
      // Five ranges to a row, each two cells side by side, with an empty row between: i = 7 gives
      // row 3, columns 5 and 6. Ranges never overlap, and the last one lies in row 3999.
      const long row = 1 + (i / 5) * 2, col = 1 + (i % 5) * 2;
      excel.SetOperRange(row, col, row, col + 1);
      excel.ManyToOne();
      excel.BorderAround(1, 1, 1, 1, 0, 0, Excel::xlContinuous, 0x000000FFul);
      excel.SetFontStyle(true);
      excel.SetPrecision(2);
    }
    excel.Save(WideFile("writer-format.xlsx").c_str(), 1);
    state.PauseTiming();
    excel.ExitExcel();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRanges);
}

void BM_XlsxwriterFormatRangesAndSave(benchmark::State& state) {
  for (auto _ : state) {
    lxw_workbook* workbook = workbook_new(TheScratch().File("direct-format.xlsx").c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    // One format holds everything the writer sets in separate calls, and all ranges share it.
    lxw_format* format = workbook_add_format(workbook);
    format_set_align(format, LXW_ALIGN_CENTER);
    // Horizontal and vertical alignment are separate settings, so this second call does not undo
    // the first.
    format_set_align(format, LXW_ALIGN_VERTICAL_CENTER);
    format_set_border(format, LXW_BORDER_THIN);
    // libxlsxwriter takes colours as RGB, while Excel's own have red in the low byte; this is the
    // same red as the writer's 0x000000FF.
    format_set_border_color(format, 0xFF0000);
    format_set_bold(format);
    format_set_num_format(format, "0.00");
    for (long i = 0; i < kRanges; ++i) {
      // The same cells as in the writer's loop, counted from 0: i = 7 gives row 2, columns 4 and
      // 5.
      const long row = (i / 5) * 2, col = (i % 5) * 2;
      worksheet_merge_range(sheet, row, col, row, col + 1, "", format);
    }
    workbook_close(workbook);
  }
  state.SetItemsProcessed(state.iterations() * kRanges);
}

// A child process writes 1,000,000 cells (100,000 rows of 10) and reports
// its peak resident memory, so that nothing else of this run counts.
void BM_WriterPeakMemoryOfAMillionCells(benchmark::State& state) {
  for (auto _ : state) {
    int fds[2];
    if (pipe(fds) != 0) {
      state.SkipWithError("no pipe");
      return;
    }
    const pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      // Stays -1 when Excel does not start, which the parent reports as a skipped benchmark.
      long peakKb = -1;
      {
        // The inner block destroys excel before the child leaves, because _exit runs no
        // destructors.
        QX::CExcelCal excel;
        if (excel.RunExcel(0) == 1) {
          excel.AddNewWorkbook(nullptr, 1);
          WriteCells(excel, 100000);
          rusage usage;
          // Taken before ExitExcel and with no Save, so the figure covers starting Excel and
          // filling the sheet.
          getrusage(RUSAGE_SELF, &usage);
          peakKb = usage.ru_maxrss;
          excel.ExitExcel();
        }
      }
      if (write(fds[1], &peakKb, sizeof peakKb) != sizeof peakKb) _exit(1);
      // _exit and not exit: a normal exit would run the static destructors in the child, and the
      // one of Scratch would delete the folder, registry included, that the parent still uses.
      _exit(0);
    }
    // The parent must close its copy of the write end; otherwise read would wait forever if the
    // child died before writing.
    close(fds[1]);
    long peakKb = -1;
    if (read(fds[0], &peakKb, sizeof peakKb) != sizeof peakKb) peakKb = -1;
    close(fds[0]);
    // Reaps the child before any return below, so no zombie process is left.
    waitpid(child, nullptr, 0);
    if (peakKb < 0) {
      state.SkipWithError("the child did not write its cells");
      return;
    }
    // Linux gives ru_maxrss in kilobytes, so this yields units of 1024 KB.
    state.counters["peak_MB"] = peakKb / 1024.0;
  }
}

// The engine alone: each cell written and given font size 9, as SetText does.
zeqx::excel::Style EngineStyle(zeqx::excel::Field f, void (*set)(zeqx::excel::Style&)) {
  // Only one value differs from a default style. The field f and the member that set fills must
  // belong together, as nothing here compares them.
  zeqx::excel::Style s;
  set(s);
  s.Mark(f);
  return s;
}

void BM_EngineCellsAndSave(benchmark::State& state) {
  using zeqx::excel::Field;
  // Made once outside the loop, so each pass times only applying it.
  const auto size9 = EngineStyle(Field::FontSize, [](zeqx::excel::Style& s) { s.fontSize = 9; });
  for (auto _ : state) {
    zeqx::excel::Workbook book("Book1", 1);
    zeqx::excel::Worksheet& sheet = book.Sheet(0);
    for (uint32_t row = 1; row <= kRows; ++row)
      for (uint32_t col = 1; col <= kCols; ++col) {
        if (IsNumberCell(row, col))
          sheet.SetNumber(row, col, row * 0.5 + col);
        else
          sheet.SetTyped(row, col, zeqx::WideToUtf8(CellText(row, col)));
        // A range of one cell: first and last corner are the same.
        sheet.ApplyStyle({row, col, row, col}, Field::FontSize, size9);
      }
    zeqx::excel::SaveXlsx(book, TheScratch().Fresh("engine.xlsx"));
  }
  state.SetItemsProcessed(state.iterations() * kRows * kCols);
}

// The engine alone: what ManyToOne, BorderAround, SetFontStyle(true) and
// SetPrecision(2) leave in the model.
void BM_EngineFormatRangesAndSave(benchmark::State& state) {
  using zeqx::excel::Field;
  using zeqx::excel::Style;
  const Style center = EngineStyle(Field::HAlign, [](Style& s) { s.hAlign = Excel::xlHAlignCenter; });
  const Style middle = EngineStyle(Field::VAlign, [](Style& s) { s.vAlign = Excel::xlVAlignCenter; });
  const Style bold = EngineStyle(Field::Bold, [](Style& s) { s.bold = true; });
  const Style decimals = EngineStyle(Field::NumberFormat, [](Style& s) { s.numberFormat = "0.00"; });
  // One style carries all the borders; each ApplyStyle call below names the single edge it is for.
  Style edges;
  for (zeqx::excel::Border& b : edges.borders) b = {Excel::xlContinuous, 0x0000FF};
  for (auto _ : state) {
    zeqx::excel::Workbook book("Book1", 1);
    zeqx::excel::Worksheet& sheet = book.Sheet(0);
    for (long i = 0; i < kRanges; ++i) {
      const uint32_t row = 1 + uint32_t(i / 5) * 2, col = 1 + uint32_t(i % 5) * 2;
      const zeqx::excel::Rect range{row, col, row, col + 1};
      sheet.Merge(range);
      sheet.ApplyStyle(range, Field::HAlign, center);
      sheet.ApplyStyle(range, Field::VAlign, middle);
      sheet.ApplyStyle(range, Field::BorderTop, edges);
      sheet.ApplyStyle(range, Field::BorderBottom, edges);
      // The left edge goes to the first cell only and the right edge to the last, so that the line
      // runs around the merged pair and not between its cells.
      sheet.ApplyStyle({row, col, row, col}, Field::BorderLeft, edges);
      sheet.ApplyStyle({row, col + 1, row, col + 1}, Field::BorderRight, edges);
      sheet.ApplyStyle(range, Field::Bold, bold);
      sheet.ApplyStyle(range, Field::NumberFormat, decimals);
    }
    zeqx::excel::SaveXlsx(book, TheScratch().Fresh("engine-format.xlsx"));
  }
  state.SetItemsProcessed(state.iterations() * kRanges);
}

BENCHMARK(BM_WriterSetTextAndSave)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_XlsxwriterCellsAndSave)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_WriterFormatRangesAndSave)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_XlsxwriterFormatRangesAndSave)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_EngineCellsAndSave)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_EngineFormatRangesAndSave)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_WriterSum)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly();
// Has no repetitions, so it gets no median; its result is the peak_MB counter in the console
// output.
BENCHMARK(BM_WriterPeakMemoryOfAMillionCells)->Unit(benchmark::kMillisecond)->Iterations(1);

// Prints how much slower the writer (or the engine) is than libxlsxwriter for the same work.
void PrintRatio(const zeqx_bench::MedianReporter& reporter, const char* writer, const char* direct, const char* what,
                const char* who = "writer") {
  double w = 0, d = 0;
  // Prints nothing unless both benchmarks ran. The medians are in each benchmark's own unit, so
  // the "ms" holds only while the compared ones are registered with kMillisecond.
  if (reporter.Medians(writer, direct, &w, &d))
    std::printf("%s: %s %.1f ms, libxlsxwriter %.1f ms, ratio %.2f (goal: at most 2)\n", what, who, w, d, w / d);
}

}  // namespace

int main(int argc, char** argv) {
  zeqx_bench::MedianReporter reporter;
  // Must come before anything else here: it registers the server that RunExcel needs, and it fills
  // the medians that the lines below read.
  if (!zeqx_bench::RunWithServer(argc, argv, ZEQX_LIB_DIR "/libZeQxExcelServer.so", reporter)) return 1;
  PrintRatio(reporter, "BM_WriterSetTextAndSave", "BM_XlsxwriterCellsAndSave", "100,000 cells written and saved");
  PrintRatio(reporter, "BM_WriterFormatRangesAndSave", "BM_XlsxwriterFormatRangesAndSave",
             "10,000 ranges formatted and saved");
  PrintRatio(reporter, "BM_EngineCellsAndSave", "BM_XlsxwriterCellsAndSave", "100,000 cells written and saved", "engine");
  PrintRatio(reporter, "BM_EngineFormatRangesAndSave", "BM_XlsxwriterFormatRangesAndSave",
             "10,000 ranges formatted and saved", "engine");
  benchmark::Shutdown();
  return 0;
}
