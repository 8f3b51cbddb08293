/*
 * Creates, locks, queries and destroys arrays held in two zero-filled heap blocks, a header with
 * its bounds and a separate data block. Creation stores the bounds in reverse, and the bound
 * getters undo this when they turn a dimension number into an index. SafeArrayAccessData and
 * SafeArrayUnaccessData move the same lock count as the plain lock calls, so they must be paired
 * before SafeArrayDestroy will free the array.
 */
#include "platform/safearray.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "platform/variant.h"

namespace {

constexpr USHORT FADF_HAVEVARTYPE = 0x0080;
constexpr size_t kMaxDataBytes = 0x7FFFFFFF;

// Zero marks an unsupported type, which SafeArrayCreate rejects.
ULONG ElementSize(VARTYPE vt) {
    switch (vt) {
        case VT_UI1: return 1;
        case VT_I4: return 4;
        case VT_I8: return 8;
        default: return 0;
    }
}

// The bounds live past the declared one-element array; reach them through a pointer.
SAFEARRAYBOUND* Bounds(SAFEARRAY* psa) { return psa->rgsabound; }

}  // namespace

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* rgsabound) {
    const ULONG elemSize = ElementSize(vt);
    if (elemSize == 0 || cDims == 0 || cDims > 64 || !rgsabound) return nullptr;
    size_t bytes = elemSize;
    for (UINT i = 0; i < cDims; ++i) {
        const size_t n = rgsabound[i].cElements;
        // Dividing the limit tests the product without overflowing: with bytes 4 and n 0x20000000
        // the quotient is 3, so the array is refused. A dimension of zero elements skips the
        // division and makes the total 0.
        if (n != 0 && bytes > kMaxDataBytes / n) return nullptr;
        bytes *= n;
    }
    const size_t header =
        std::max(sizeof(SAFEARRAY), offsetof(SAFEARRAY, rgsabound) + cDims * sizeof(SAFEARRAYBOUND));
    SAFEARRAY* psa = static_cast<SAFEARRAY*>(std::calloc(1, header));
    if (!psa) return nullptr;
    // An array without elements keeps a null pvData, and SafeArrayAccessData then succeeds with a
    // null pointer.
    if (bytes > 0) {
        psa->pvData = std::calloc(1, bytes);
        if (!psa->pvData) {
            std::free(psa);
            return nullptr;
        }
    }
    psa->cDims = static_cast<USHORT>(cDims);
    psa->fFeatures = FADF_HAVEVARTYPE;
    psa->cbElements = elemSize;
    SAFEARRAYBOUND* b = Bounds(psa);
    // For two dimensions the caller's second bound lands at index 0, so dimension 1 is read back
    // at index cDims - 1.
    for (UINT i = 0; i < cDims; ++i) b[i] = rgsabound[cDims - 1 - i];
    return psa;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements) {
    SAFEARRAYBOUND bound = {cElements, lLbound};
    return SafeArrayCreate(vt, 1, &bound);
}

HRESULT SafeArrayDestroy(SAFEARRAY* psa) {
    if (!psa) return S_OK;
    if (psa->cLocks > 0) return DISP_E_ARRAYISLOCKED;
    std::free(psa->pvData);
    std::free(psa);
    return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* psa) {
    if (!psa) return E_INVALIDARG;
    // One more lock would wrap the count to 0 and make a locked array look free to destroy.
    if (psa->cLocks == 0xFFFFFFFFu) return E_UNEXPECTED;
    ++psa->cLocks;
    return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* psa) {
    if (!psa) return E_INVALIDARG;
    if (psa->cLocks == 0) return E_UNEXPECTED;
    --psa->cLocks;
    return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData) {
    if (!psa || !ppvData) return E_INVALIDARG;
    const HRESULT hr = SafeArrayLock(psa);
    if (FAILED(hr)) return hr;
    *ppvData = psa->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa) { return SafeArrayUnlock(psa); }

UINT SafeArrayGetDim(SAFEARRAY* psa) { return psa ? psa->cDims : 0; }

UINT SafeArrayGetElemsize(SAFEARRAY* psa) { return psa ? psa->cbElements : 0; }

HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound) {
    if (!psa || !plLbound) return E_INVALIDARG;
    if (nDim < 1 || nDim > psa->cDims) return DISP_E_BADINDEX;
    *plLbound = Bounds(psa)[psa->cDims - nDim].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound) {
    if (!psa || !plUbound) return E_INVALIDARG;
    if (nDim < 1 || nDim > psa->cDims) return DISP_E_BADINDEX;
    // The upper bound is computed in 64 bits before narrowing: lower bound 1 with 5 elements gives
    // 5, and lower bound 0 with no elements gives -1.
    const SAFEARRAYBOUND& b = Bounds(psa)[psa->cDims - nDim];
    *plUbound = static_cast<LONG>(static_cast<int64_t>(b.lLbound) + b.cElements - 1);
    return S_OK;
}
