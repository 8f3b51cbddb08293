// The QR data bit stream behind a clean error correction: the input chooses the model,
// version and level and gives the data codewords; their check codewords are computed and laid
// out as the codeword extraction lays them out (data of every block, then the check
// codewords of every block), so every input reaches the segment decoders.
#include <vector>

#include "fuzz/qr_decode_support.h"
#include "tests/support/rs_encoder.h"

namespace {

using vistrel::EngineContext;

// Model 1 and Model 2: blocks of one or two groups from the version table row.
bool LayOutBlocks(EngineContext& ctx, const fuzz::QrSymbolChoice& c, fuzz::Bytes& in, uint8_t* area) {
    const int16_t* row = c.Model == vistrel::kQrModel1 ? ctx.Qr.Model1Versions[c.Version - 1]
                                                       : ctx.Qr.Model2Versions[c.Version - 1];
    const int groups = c.Model == vistrel::kQrModel1 ? 1 : 2;
    struct Group {
        int length, data, count;
    } g[2] = {};
    for (int k = 0; k < groups; ++k)
        g[k] = {row[16 * k + 1 + c.Level], row[16 * k + 5 + c.Level], row[16 * k + 13 + c.Level]};
    const int check = g[0].length - g[0].data;
    if (g[0].count < 1 || check < 1 || g[0].data < 1) return false;
    int checkStart = 0;
    for (const Group& group : g) checkStart += group.count * group.data;
    if (checkStart + (g[0].count + g[1].count) * check > vistrel::kQrMaxCodewords) return false;
    int at = 0, block = 0;
    for (const Group& group : g)
        for (int b = 0; b < group.count; ++b, ++block) {
            std::vector<int> data(group.data);
            for (int& d : data) d = in.Byte();
            const std::vector<int> ec = vistrel::fixtures::RsCheckWords(data, check, false);
            for (int d : data) area[at++] = static_cast<uint8_t>(d);
            for (int j = 0; j < check; ++j) area[checkStart + block * check + j] = static_cast<uint8_t>(ec[j]);
        }
    return true;
}

// Micro QR: one block; in M1 and M3 the last data codeword is four bits, and the check
// codewords follow it at once, four bits out of step with the extracted bytes.
bool LayOutMicro(EngineContext& ctx, const fuzz::QrSymbolChoice& c, fuzz::Bytes& in, uint8_t* area) {
    const int16_t* row = ctx.Qr.MicroVersions[c.Version - 1];
    const int length = row[1 + c.Level], data = row[5 + c.Level];
    if (data < 1 || length <= data) return false;
    const bool half = c.Version == 1 || c.Version == 3;
    std::vector<int> block(data);
    for (int& d : block) d = in.Byte();
    if (half) block[data - 1] &= 0xF0;
    const std::vector<int> ec = vistrel::fixtures::RsCheckWords(block, length - data, false);
    block.insert(block.end(), ec.begin(), ec.end());
    for (int j = 0; j < length; ++j) area[j] = static_cast<uint8_t>(block[j]);
    if (half) {
        area[data - 1] = static_cast<uint8_t>(block[data - 1] | block[data] >> 4);
        for (int j = data; j < length; ++j)
            area[j] = static_cast<uint8_t>((block[j] & 0x0F) << 4 | (j + 1 < length ? block[j + 1] >> 4 : 0));
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Bytes in(data, size);
    const fuzz::QrSymbolChoice c = fuzz::ChooseQrSymbol(in);
    vistrel::EngineContext* ctx = fuzz::QrDecodeContext(c);
    uint8_t* area = ctx->Qr.QrCodewords;
    const bool laid = c.Model == vistrel::kQrMicro ? LayOutMicro(*ctx, c, in, area) : LayOutBlocks(*ctx, c, in, area);
    if (laid) vistrel::QrDecodeBitStream(*ctx, c.Model, area, ctx->Symbol.SymbolData);
    return 0;
}
