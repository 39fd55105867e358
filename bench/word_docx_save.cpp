// The Word engine's docx save of a 10,000-paragraph document, beside
// writing the same document.xml with pugixml and zipping it with libzip
// directly; prints the ratio of the two (goal: at most 1.5).
#include <benchmark/benchmark.h>
#include <pugixml.hpp>
#include <zip.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "bench/BenchServer.h"
#include "platform/base/TextCodec.h"
#include "servers/word/Docx.h"
#include "servers/word/Selection.h"

namespace {

constexpr int kParagraphs = 10000;

// The index makes each paragraph differ: i = 3 gives number 3 and value 21. The largest product,
// 9999 * 7 = 69993, fits easily in an int.
std::wstring ParagraphText(int i) { return L"第 " + std::to_wstring(i) + L" 段：计算结果 Result value " + std::to_wstring(i * 7); }

// Builds the document on the first call and hands the same one to later callers. It is held by a
// static pointer and never deleted, so the reference stays valid until the program ends.
const zeqx::word::Document& Report() {
  static zeqx::word::Document* doc = [] {
    auto* d = new zeqx::word::Document;
    zeqx::word::Selection sel(*d);
    std::wstring text;
    for (int i = 0; i < kParagraphs; ++i) text += ParagraphText(i) + L"\n";
    sel.TypeText(text);
    return d;
  }();
  return *doc;
}

void BM_WordEngineSaveDocx(benchmark::State& state) {
  const zeqx::word::Document& doc = Report();
  const std::string path = zeqx_bench::TheScratch().Fresh("engine.docx");
  for (auto _ : state) {
    std::wstring error;
    if (zeqx::word::WriteDocx(doc, path, false, &error) != 0) state.SkipWithError("save failed");
  }
}

void BM_PugixmlAndLibzip(benchmark::State& state) {
  const std::string path = zeqx_bench::TheScratch().Fresh("direct.docx");
  for (auto _ : state) {
    pugi::xml_document xml;
    // body first holds the document element, so the namespace goes there, and then moves down to
    // w:body for the paragraphs.
    pugi::xml_node body = xml.append_child("w:document");
    body.append_attribute("xmlns:w") = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
    body = body.append_child("w:body");
    for (int i = 0; i < kParagraphs; ++i) {
      pugi::xml_node t = body.append_child("w:p").append_child("w:r").append_child("w:t");
      t.append_attribute("xml:space") = "preserve";
      t.text().set(zeqx::WideToUtf8(ParagraphText(i)).c_str());
    }
    // One empty paragraph follows the numbered ones, as the text typed in Report ends with a line
    // break.
    body.append_child("w:p");
    std::ostringstream out;
    xml.save(out, "", pugi::format_raw);
    const std::string bytes = out.str();
    int err = 0;
    // Every iteration writes to the same path; ZIP_TRUNCATE drops the previous archive's contents.
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    // The last argument, 0, leaves ownership of the buffer here. libzip reads it only in
    // zip_close, so bytes must outlive that call.
    zip_source_t* src = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
    zip_file_add(zip, "word/document.xml", src, ZIP_FL_OVERWRITE);
    if (zip_close(zip) != 0) state.SkipWithError("zip failed");
  }
}

// Each of the five repetitions times three saves, and only their aggregates, the median among
// them, are reported.
BENCHMARK(BM_WordEngineSaveDocx)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_PugixmlAndLibzip)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly();

}  // namespace

int main(int argc, char** argv) {
  Report();  // built once, outside the timing
  benchmark::Initialize(&argc, argv);
  zeqx_bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double engine = 0, direct = 0;
  // These names must match the functions registered above, so renaming one means changing it here
  // too.
  if (reporter.Medians("BM_WordEngineSaveDocx", "BM_PugixmlAndLibzip", &engine, &direct))
    std::printf("ratio engine save / pugixml + libzip (medians): %.3f (goal: at most 1.5)\n", engine / direct);
  benchmark::Shutdown();
  return 0;
}
