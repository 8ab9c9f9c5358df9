// Foundation library benchmarks: VoImg::scaleTo, PNG load and s2tokens.
#include <ctl.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

using namespace ctl;

namespace {

// A silent sink so log lines do not time the terminal.
struct QuietSink : public LogHandler {
    void logMsgBase(const string&) override {}
};
// Kept at namespace scope because BM_pngLoad leaves its address set as the current handler after
// it returns.
QuietSink l_quiet;

VoImg pattern(int n)
{
    VoImg img(TSize((float)n, (float)n));
    TByte* p = img.getBuf().getBuf();
    // The i >> 9 term shifts the sequence by one every 512 bytes: byte 512 gives 15,872 + 1,
    // stored as 1, where i * 31 alone would start again at 0.
    for (size_t i = 0; i < img.getBuf().size(); i++)
        p[i] = (TByte)(i * 31 + (i >> 9));
    return img;
}

void BM_scaleTo_double(benchmark::State& st)
{
    const int n = (int)st.range(0);
    VoImg src = pattern(n);
    for (auto _ : st) {
        // scaleTo resizes the image it is called on, so each round starts again from src; reusing
        // img would double its sides every time.
        VoImg img = src;
        img.scaleTo(TSize((float)(2 * n), (float)(2 * n)));
        benchmark::DoNotOptimize(img.getBuf().getBuf());
    }
    st.SetItemsProcessed(st.iterations() * 4 * n * n); // output pixels
}
BENCHMARK(BM_scaleTo_double)->Arg(64)->Arg(256);

void BM_pngLoad(benchmark::State& st)
{
    LogHandler::setCurHandler(&l_quiet);
    const int n = (int)st.range(0);
    const char* pTmp = std::getenv("TMPDIR");
    const string sFile = string(pTmp ? pTmp : "/tmp") + "/voeng_bench_ctl.png";
    // Written once ahead of the loop, so that only loading is timed.
    if (!pattern(n).saveFile(sFile)) {
        st.SkipWithError("cannot write the PNG");
        return;
    }
    for (auto _ : st) {
        VoImg img;
        if (!img.loadFile(sFile)) {
            st.SkipWithError("cannot load the PNG");
            // Leaves the loop but still reaches the remove below.
            break;
        }
    }
    st.SetItemsProcessed(st.iterations() * n * n);
    std::remove(sFile.c_str());
}
BENCHMARK(BM_pngLoad)->Arg(256)->Arg(1024);

void BM_s2tokens(benchmark::State& st)
{
    // 1,000 lines of 16 bytes, so 16,000 bytes per round.
    string s;
    for (int i = 0; i < 1000; i++)
        s += "v 1.25 -3.5 7e2\n";
    for (auto _ : st)
        benchmark::DoNotOptimize(s2tokens(s, K_sDelimeterIn));
    st.SetBytesProcessed(st.iterations() * (int64_t)s.size());
}
BENCHMARK(BM_s2tokens);

} // namespace

BENCHMARK_MAIN();
