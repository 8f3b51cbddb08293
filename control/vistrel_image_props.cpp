// The image sources: the caller's memory (MemAddr, MemAddrV with MemSizeX and MemSizeY,
// area 0 only) and the file loads (LoadBMPFile, LoadTIFFFile), which the engine reads.
#include <algorithm>

#include "control/vistrel_ctrl.h"
#include "engine/image_input.h"

using vistrel::kSrcComplete;

bool CVistrelCtrl::InOwnedImage(const void* address) const {
    if (!Settings.ImageOwned || !Source.Image) return false;
    const uintptr_t start = reinterpret_cast<uintptr_t>(Source.Image);
    const uintptr_t a = reinterpret_cast<uintptr_t>(address);
    return a == start || (a > start && a - start < Source.ImageBytes);
}

bool CVistrelCtrl::InReleasedImage(const void* address) const {
    const uintptr_t start = Source.ReleasedImage;
    const uintptr_t a = reinterpret_cast<uintptr_t>(address);
    return start != 0 && a >= start && a - start < std::max<size_t>(Source.ReleasedBytes, 1);
}

void CVistrelCtrl::DisarmFileImage() {
    if ((Status.SourceWord[0] & kSrcComplete) == kSrcComplete && Settings.ImageOwned)
        Status.SourceWord[0] &= ~kSrcComplete;
}

void CVistrelCtrl::UseMemoryImage(const uint8_t* image, size_t bytes) {
    Run.CurrentPage = 0;
    DisarmFileImage();
    vistrel::ReleaseOwnedImage(*this);
    Status.SourceWord[0] |= vistrel::kSrcImage;
    Source.Image = image;
    Source.ImageBytes = bytes;
    ReleaseUnusedArray();
    Changed();
}

void CVistrelCtrl::ReleaseUnusedArray() {
    if (m_memArray && Source.Image != m_memArray->pvData) {
        SafeArrayUnaccessData(m_memArray);
        m_memArray = nullptr;
    }
}

// The address is the caller's 8-bit grey image, row after row with a stride of MemSizeX;
// it is never copied or freed. An address inside the control's own file image (which this
// write would free) arms nothing; nor does one inside the file image it freed last (a value
// read back from MemAddr before that image went), and MemAddr then reads the image in use
// again (0 for an array or no image).
void CVistrelCtrl::OnMemAddrChanged() {
    const void* image = reinterpret_cast<const void*>(static_cast<intptr_t>(MemAddr));
    if (InOwnedImage(image)) return;
    if (InReleasedImage(image)) {
        MemAddr = m_memArray || !Source.Image ? 0 : static_cast<int64_t>(reinterpret_cast<intptr_t>(Source.Image));
        return;
    }
    UseMemoryImage(static_cast<const uint8_t*>(image), 0);
}

VARIANT CVistrelCtrl::GetMemAddrV() {
    VARIANT v;
    VariantInit(&v);
    return v;
}

// Takes the data of a one-dimensional array of bytes (VT_ARRAY | VT_UI1, a reference to
// one, or a reference to a variant holding one, as scripts pass their variables) as the
// image, bounded by the array's size. The array stays locked until another image replaces
// it or the control goes, so its memory stays valid while it is used.
void CVistrelCtrl::SetMemAddrV(const VARIANT& newValue) {
    const VARIANT& v = newValue.vt == (VT_BYREF | VT_VARIANT) && newValue.pvarVal ? *newValue.pvarVal : newValue;
    SAFEARRAY* psa = nullptr;
    if (v.vt == (VT_ARRAY | VT_UI1))
        psa = v.parray;
    else if (v.vt == (VT_BYREF | VT_ARRAY | VT_UI1) && v.pparray)
        psa = *v.pparray;
    if (!psa || psa->cDims != 1 || psa->cbElements != 1 || psa->rgsabound[0].cElements == 0)
        ThrowError(E_INVALIDARG, "MemAddrV needs a one-dimensional array of bytes");
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(psa, &data))) ThrowError(E_INVALIDARG, "MemAddrV array cannot be locked");
    if (!data) {
        SafeArrayUnaccessData(psa);
        ThrowError(E_INVALIDARG, "MemAddrV array has no data");
    }
    SAFEARRAY* previous = m_memArray;
    m_memArray = psa;
    if (previous) SafeArrayUnaccessData(previous);
    UseMemoryImage(static_cast<const uint8_t*>(data), psa->rgsabound[0].cElements);
}

void CVistrelCtrl::OnLoadTIFFFileChanged() {
    if (vistrel::OnLoadTIFFFileChanged(*this) == 1) Changed();
    ReleaseUnusedArray();
}

void CVistrelCtrl::OnLoadBMPFileChanged() {
    if (vistrel::OnLoadBMPFileChanged(*this) == 1) Changed();
    ReleaseUnusedArray();
}

// MemSizeX and MemSizeY always give area 0's image size; the error bit goes to the
// selected area, and is cleared only when the other size is not rejected too.
void CVistrelCtrl::SetImageSize(int32_t (&sizes)[vistrel::kAreaCount], uint8_t& rejected, uint8_t otherRejected,
                                uint32_t sourceBit, LONG newValue, uint32_t max) {
    const int a = SelectedArea();
    DisarmFileImage();
    const uint32_t v = static_cast<uint32_t>(newValue);
    if (v < 1 || v > max) {
        Status.SourceWord[0] &= ~sourceBit;
        Status.AreaErrorWord[a] |= vistrel::kErrMemSize;
        Status.SummaryWord[a] |= vistrel::kSumParameter;
        rejected = 1;
        return;
    }
    if (rejected && !otherRejected) Status.AreaErrorWord[a] &= ~vistrel::kErrMemSize;
    Status.SourceWord[0] |= sourceBit;
    sizes[0] = newValue;
    rejected = 0;
    Changed();
}

LONG CVistrelCtrl::GetMemSizeX() { return Settings.MemSizeX[SelectedArea()]; }
void CVistrelCtrl::SetMemSizeX(LONG newValue) {
    SetImageSize(Settings.MemSizeX, Settings.MemSizeXRejected, Settings.MemSizeYRejected, vistrel::kSrcWidth,
                 newValue, vistrel::kMaxImageWidth);
}

LONG CVistrelCtrl::GetMemSizeY() { return Settings.MemSizeY[SelectedArea()]; }
void CVistrelCtrl::SetMemSizeY(LONG newValue) {
    SetImageSize(Settings.MemSizeY, Settings.MemSizeYRejected, Settings.MemSizeXRejected, vistrel::kSrcHeight,
                 newValue, vistrel::kMaxImageHeight);
}
