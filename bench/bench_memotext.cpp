/*
 * Times encodeText and uncodeText, together and apart, on the same generated text, which each
 * benchmark builds before its timed loop so that generation stays out of the figures.
 */
#include "storage/memotext.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

// About one megabyte of query text: sentences with quotes, apostrophes and per-cent signs,
// short and long paragraphs (the long ones need wrapping), and some non-ASCII characters.
QString sampleText() {
    const QStringList words{"the",   "contractor's", "\"method",  "statement\"", "covers",
                            "100%",  "of",           "pour",      "Caf\u00e9",   "\u2013",
                            "angle", "40\u00b0",     "reinforce", "drawing",     "rev."};
    // The fixed seed restarts the sequence on each call, so the three benchmarks work on identical
    // text.
    std::mt19937 random(1);
    // Both bounds are inclusive, hence the minus one: 15 words give indexes 0 to 14.
    std::uniform_int_distribution<int> pick(0, int(words.size()) - 1);
    std::uniform_int_distribution<int> paragraph(5, 120);
    QString text;
    text.reserve(1024 * 1024 + 1024);
    // Length is tested only between paragraphs, so the text ends with a whole one and may run past
    // the limit.
    while (text.size() < 1024 * 1024) {
        for (int n = paragraph(random); n > 0; --n)
            text += words[pick(random)] + QLatin1Char(' ');
        text += QStringLiteral("\r\n");
    }
    return text;
}

void encodeUncodeRoundTrip(benchmark::State &state) {
    const QString text = sampleText();
    for (auto _ : state) {
        const QString stored = encodeText(text);
        benchmark::DoNotOptimize(uncodeText(stored));
    }
    // Counts the unencoded text once per round trip, at two bytes a QChar: 1,048,576 characters
    // make 2 MiB.
    state.SetBytesProcessed(state.iterations() * text.size() * qint64(sizeof(QChar)));
}
BENCHMARK(encodeUncodeRoundTrip)->Unit(benchmark::kMillisecond);

void encode(benchmark::State &state) {
    const QString text = sampleText();
    for (auto _ : state)
        benchmark::DoNotOptimize(encodeText(text));
}
BENCHMARK(encode)->Unit(benchmark::kMillisecond);

void uncode(benchmark::State &state) {
    // Encoded once, ahead of the loop, so only decoding is timed.
    const QString stored = encodeText(sampleText());
    for (auto _ : state)
        benchmark::DoNotOptimize(uncodeText(stored));
}
BENCHMARK(uncode)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
