// HtmlToText on large descriptions of five shapes, at 1 MB and 4 MB. Each
// shape should take about four times as long at 4 MB as at 1 MB; a step that
// rescans the text would show sixteen.
#include <benchmark/benchmark.h>

#include <string>

#include "convert/HtmlConvert.h"

namespace {

enum Kind { kPlain, kTags, kEntities, kOpenAngles, kAmpChain };

const char* const kNames[] = {"plain", "tags", "entities", "open_angles", "amp_chain"};

std::string MakeInput(Kind kind, size_t size) {
  std::string piece;
  std::string text;
  switch (kind) {
    case kPlain:
      piece = "The quick brown fox jumps over the lazy dog.\r\n";
      break;
    case kTags:
      piece = "<p><b>x</b><br/><a href=\"u\">y</a></p>";
      break;
    case kEntities:
      piece = "Caf&eacute; &amp; &lt;b&gt; &#233;&#x41;&nbsp;&euro;&#x1F600; ";
      break;
    case kOpenAngles:
      piece = "<<<< x < y ";
      break;
    case kAmpChain:
      text = "&amp;";
      piece = "#38;";
      break;
  }
  text.reserve(size + piece.size());
  while (text.size() < size) text += piece;
  return text;
}

void BM_HtmlToText(benchmark::State& state) {
  const Kind kind = static_cast<Kind>(state.range(0));
  const std::string input = MakeInput(kind, static_cast<size_t>(state.range(1)) << 20);
  state.SetLabel(kNames[kind]);
  for (auto _ : state) {
    std::string out = marovel::HtmlToText(input);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(input.size()));
}

BENCHMARK(BM_HtmlToText)
    ->ArgsProduct({{kPlain, kTags, kEntities, kOpenAngles, kAmpChain}, {1, 4}})
    ->ArgNames({"kind", "MB"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
