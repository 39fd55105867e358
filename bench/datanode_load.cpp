// The data tree against pugixml used directly, on one 10 MB data file of
// 100,000 nodes with 5 keys each: load it, read every key by name, change
// one, save it. Prints the ratio of the two times (the goal is at most 1.3).
//
// The nodes sit three levels down (50 x 50 x 40), every node reached by its
// name from its parent, as a host walks its tree.
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "datatree/QXDataNode.h"
#include "platform/base/TextCodec.h"

namespace {

constexpr int kSections = 50, kParts = 50, kNodes = 40;

std::string g_dir;

std::string InputFile() { return g_dir + "/calc.xml"; }

// The names of the nodes, made once, as a host has them at hand.
struct Names {
  std::string narrow[3][kSections];
  std::wstring wide[3][kSections];
  Names() {
    for (int level = 0; level < 3; ++level) {
      for (int i = 0; i < kSections; ++i) {
        narrow[level][i] = "SPN"[level] + std::to_string(i);
        wide[level][i] = zeqx::Utf8ToWide(narrow[level][i]);
      }
    }
  }
};
const Names g_names;

void WriteInput() {
  std::ofstream out(InputFile(), std::ios::binary);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Boot version=\"1\">\n";
  for (int s = 0; s < kSections; ++s) {
    out << "  <" << g_names.narrow[0][s] << ">\n";
    for (int p = 0; p < kParts; ++p) {
      out << "    <P" << p << ">\n";
      for (int n = 0; n < kNodes; ++n) {
        const int id = (s * kParts + p) * kNodes + n;
        out << "      <N" << n << " name=\"Member " << n << " of P" << p << " in S" << s << "\" count=\"" << id
            << "\" len=\"" << id * 1000L + 7 << "\" x=\"" << id * 0.125 + 0.1 << "\" box=\"" << n << ',' << p
            << ',' << s << ',' << id << "\" />\n";
      }
      out << "    </P" << p << ">\n";
    }
    out << "  </S" << s << ">\n";
  }
  out << "</Boot>\n";
}

// What the host reads from each node, so the compiler keeps every read.
struct Sink {
  long total = 0;
  void Add(const CString& s, int i, long l, double d, const tagRECT& r) {
    total += s.GetLength() + i + l + static_cast<long>(d) + r.bottom;
  }
};

void ReadNode(CQXDataNode& node, Sink& sink) {
  CString name;
  int count = 0;
  long len = 0;
  double x = 0;
  tagRECT box{};
  node.GetAt(L"name", name);
  node.GetAt(L"count", count);
  node.GetAt(L"len", len);
  node.GetAt(L"x", x);
  node.GetAt(L"box", box, tagRECT{});
  sink.Add(name, count, len, x, box);
}

// A child as the tree hands one out: looked up by name, a section of its
// own and a node over it that owns the section's reference.
CXTPPropExchangeXMLNode* Child(CXTPPropExchangeXMLNode* parent, const std::wstring& name) {
  return parent->IsSectionExists(name.c_str()) ? parent->GetSection(name.c_str()) : nullptr;
}

void RunDataNode() {
  const CString input(zeqx::Utf8ToWide(InputFile()));
  const CString output(zeqx::Utf8ToWide(g_dir + "/out-datanode.xml"));
  Sink sink;
  auto* rootSection = new CXTPPropExchangeXMLNode(TRUE, nullptr, L"Boot");
  rootSection->LoadFromFile(input);
  CQXDataNode root(rootSection, input);
  for (int s = 0; s < kSections; ++s) {
    CXTPPropExchangeXMLNode* sSection = Child(rootSection, g_names.wide[0][s]);
    CQXDataNode sNode(sSection, input);
    for (int p = 0; p < kParts; ++p) {
      CXTPPropExchangeXMLNode* pSection = Child(sSection, g_names.wide[1][p]);
      CQXDataNode pNode(pSection, input);
      for (int n = 0; n < kNodes; ++n) {
        CQXDataNode node(Child(pSection, g_names.wide[2][n]), input);
        ReadNode(node, sink);
        if (s == 7 && p == 7 && n == 7) node.SetAt(L"count", -1);
      }
    }
  }
  root.WriteToFile(output);
  benchmark::DoNotOptimize(sink.total);
}

void RunPugixml() {
  const std::string output = g_dir + "/out-pugixml.xml";
  long total = 0;
  pugi::xml_document doc;
  doc.load_file(InputFile().c_str());
  const pugi::xml_node root = doc.child("Boot");
  for (int s = 0; s < kSections; ++s) {
    const pugi::xml_node sNode = root.child(g_names.narrow[0][s].c_str());
    for (int p = 0; p < kParts; ++p) {
      const pugi::xml_node pNode = sNode.child(g_names.narrow[1][p].c_str());
      for (int n = 0; n < kNodes; ++n) {
        pugi::xml_node node = pNode.child(g_names.narrow[2][n].c_str());
        const std::string name = node.attribute("name").as_string();
        const int count = node.attribute("count").as_int();
        const long len = static_cast<long>(node.attribute("len").as_llong());
        const double x = node.attribute("x").as_double();
        long box[4];
        char* end = const_cast<char*>(node.attribute("box").as_string());
        for (long& part : box) part = std::strtol(*end == ',' ? end + 1 : end, &end, 10);
        total += static_cast<long>(name.size()) + count + len + static_cast<long>(x) + box[3];
        if (s == 7 && p == 7 && n == 7) node.attribute("count").set_value(-1);
      }
    }
  }
  doc.save_file(output.c_str(), "  ", pugi::format_indent, pugi::encoding_utf8);
  benchmark::DoNotOptimize(total);
}

void BM_DataNode(benchmark::State& state) {
  for (auto _ : state) RunDataNode();
}

void BM_Pugixml(benchmark::State& state) {
  for (auto _ : state) RunPugixml();
}

// The fastest of several alternating runs of each, so that the load of a
// busy machine falls on both alike.
double Fastest(void (*run)(), double so_far) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::min(so_far, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

}  // namespace

BENCHMARK(BM_DataNode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pugixml)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/datanode_load.XXXXXX";
  if (!mkdtemp(pattern.data())) return 1;
  g_dir = pattern;
  WriteInput();
  std::printf("data file: %.1f MB, %d nodes\n", std::filesystem::file_size(InputFile()) / 1e6,
              kSections * kParts * kNodes);

  // One run of each first, so that neither pays for the process's first
  // touch of its memory.
  RunDataNode();
  RunPugixml();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  double tree = 1e9, direct = 1e9;
  for (int round = 0; round < 25; ++round) {
    tree = Fastest(RunDataNode, tree);
    direct = Fastest(RunPugixml, direct);
  }
  std::printf("fastest of 25 alternating runs: data tree %.1f ms, pugixml %.1f ms, ratio %.2f (goal: at most 1.3)\n",
              tree * 1e3, direct * 1e3, tree / direct);
  std::filesystem::remove_all(g_dir);
  return 0;
}
