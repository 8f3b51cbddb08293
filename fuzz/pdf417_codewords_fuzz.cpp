// PDF417-family codewords: the Reed-Solomon decoder over GF(929) on words of any size and
// content (values outside 0..928 are erasures), the same decoder on valid words with errors
// put in, and the high-level data decoder (text, byte and numeric compaction, macro blocks)
// on whatever the correction leaves, or on codewords straight from the input.
#include <vector>

#include "engine/context.h"
#include "fuzz/fuzz_support.h"
#include "symbologies/stacked/decode/pdf417_data.h"
#include "symbologies/stacked/ecc/gf929.h"
#include "tests/support/gf929_encoder.h"

namespace {

vistrel::EngineContext& Context() {
    static vistrel::EngineContext* const ctx = [] {
        auto* c = new vistrel::EngineContext();
        vistrel::Gf929InitTables(*c);
        return c;
    }();
    return *ctx;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Bytes in(data, size);
    vistrel::EngineContext& ctx = Context();
    const uint8_t what = in.Byte();
    std::vector<int16_t> words;
    switch (what % 3) {
        case 0: {
            // Codewords as they come: the data decoder alone.
            const int n = in.Word() % (vistrel::kGf929 + 1);
            for (int i = 0; i < n; ++i) words.push_back(static_cast<int16_t>(what & 8 ? in.Word() : in.Word() % 929));
            vistrel::Pdf417DecodeData(ctx, what >> 2 & 1, words.data(), n);
            return 0;
        }
        case 1: {
            // Any word for the decoder.
            const int variant = in.Byte() % 3, level = in.Byte(), count = in.Word() % (vistrel::kGf929 + 8);
            for (int i = 0; i < count; ++i) words.push_back(static_cast<int16_t>(in.Word()));
            words.resize(static_cast<size_t>(count) + 1);
            vistrel::Gf929Decode(ctx, variant, level, count, words.data());
            return 0;
        }
        default: {
            // A valid PDF417 word of the level with up to as many changed codewords as the
            // input gives, corrected, then decoded as data behind its length descriptor.
            const int level = in.Byte() % 9, check = 2 << level;
            const int dataCount = 1 + in.Word() % (vistrel::kGf929MaxCodewords - check);
            std::vector<int> dataWords(static_cast<size_t>(dataCount));
            dataWords[0] = dataCount;
            for (int i = 1; i < dataCount; ++i) dataWords[i] = in.Word() % 929;
            const std::vector<int> ec = vistrel::fixtures::Gf929CheckWords(dataWords, check);
            words.assign(dataWords.begin(), dataWords.end());
            words.insert(words.end(), ec.begin(), ec.end());
            for (int changes = in.Byte() % 16; changes > 0 && in.Left(); --changes)
                words[in.Word() % words.size()] = static_cast<int16_t>(in.Word() % 1000);
            if (vistrel::Gf929Decode(ctx, vistrel::kGf929VariantPdf417, level, static_cast<int>(words.size()),
                                     words.data()) >= 0)
                vistrel::Pdf417DecodeData(ctx, 0, words.data(), dataCount);
            return 0;
        }
    }
}
