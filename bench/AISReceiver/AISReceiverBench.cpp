// Decoding speed of received VDM sentences: a traffic mix of one-sentence
// position reports and two-sentence static data, already split into fields as
// the port framing hands them over. Logging is off, as it is by default.
#include "AISReceiver/AISReceiver.h"
#include "support/BenchEnv.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// The benchmark keeps its settings store, program folder and log in a temporary
// folder of its own, never beside the executable.
const bool isolated = !zelvo::bench::benchFolder().empty();

std::vector<std::string> fields(std::string sentence) {
    sentence.erase(0, 1);
    sentence.erase(sentence.rfind('*'));
    std::vector<std::string> result;
    std::string::size_type start = 0;
    while (true) {
        const auto comma = sentence.find(',', start);
        result.push_back(sentence.substr(start, comma == std::string::npos ? comma : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return result;
}

const char* const traffic[] = {
    "!AIVDM,1,1,,A,13@oLv@51s0hOc`OOql3Jjdt0000,0*0C",
    "!AIVDM,1,1,,A,23m=TNWnP0OMvb1ds3H>3s>t0000,0*4B",
    "!AIVDM,2,1,3,B,53m=TNP2;=`0h5QW@00pu8@T>1=@580000000016<P,0*4B",
    "!AIVDM,2,2,3,B,D:<5G8NBPQDQiCP00000000000000,2*7E",
    "!AIVDM,1,1,,A,35M:Ih5Owv0000000000000t0000,0*49",
    "!AIVDM,1,1,,A,B3M@Kmh0@?tTAP7Brl2a67?5h000,0*01",
    "!AIVDM,1,1,,A,4025boivQG8N?Po<WPPgll100000,0*5A",
    "!AIVDM,2,1,0,A,53@ndh@00000uP4;800vL98TDr3800000000000U00j0:00Ht04jhAiCP000,0*35",
    "!AIVDM,2,2,0,A,00000000000,2*24",
    "!AIVDM,1,1,,A,15M:IhkOP50hOc`OOql00KBt0000,0*41",
    "!AIVDM,1,1,,A,E>j>S0W77a:4@1Pa24W0V000000@H@g0?hrD000000g000,4*08",
    "!AIVDM,1,1,,A,H3`l7@1<D6098DE`D0000000000,2*4F",
    "!AIVDM,1,1,,A,H3`l7@4U1234567@4ijkl01@N460,0*3A",
};

void BM_ParseVDMTrafficMix(benchmark::State& state) {
    std::vector<std::vector<std::string>> sentences;
    for (const char* s : traffic) sentences.push_back(fields(s));
    AISReceiver receiver;
    std::int64_t messages = 0;
    for (auto _ : state) {
        for (const auto& sentence : sentences) {
            auto record = receiver.parseVDM(sentence);
            benchmark::DoNotOptimize(record);
            messages += record != nullptr;
        }
    }
    state.counters["messages"] = benchmark::Counter(static_cast<double>(messages), benchmark::Counter::kIsRate);
    state.counters["sentences"] = benchmark::Counter(
        static_cast<double>(state.iterations() * static_cast<std::int64_t>(sentences.size())),
        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParseVDMTrafficMix);

} // namespace
