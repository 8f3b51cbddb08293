// Bitmaps and pictures over GDI and the system's picture object.
#include "platform/gdi.h"

#include "platform/module.h"

// A DIB section keeps the resource's own colours, whatever the display's format.
BOOL CBitmap::LoadBitmap(UINT nIDResource) {
    // The bitmap held before goes first, so a failed load leaves the object empty.
    DeleteObject();
    m_hBitmap = static_cast<HBITMAP>(
        LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nIDResource), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    return m_hBitmap ? TRUE : FALSE;
}

BOOL CBitmap::DeleteObject() {
    if (!m_hBitmap) return FALSE;
    ::DeleteObject(m_hBitmap);
    m_hBitmap = nullptr;
    return TRUE;
}

// The caller takes over the handle and must delete it; a later DeleteObject here finds nothing and
// returns FALSE.
HBITMAP CBitmap::Detach() {
    HBITMAP h = m_hBitmap;
    m_hBitmap = nullptr;
    return h;
}

CPictureHolder::~CPictureHolder() {
    if (m_pPict) m_pPict->Release();
}

BOOL CPictureHolder::CreateFromBitmap(CBitmap* pBitmap, CPalette*, BOOL bTransferOwnership) {
    if (!pBitmap || !pBitmap->GetSafeHandle()) return FALSE;
    if (m_pPict) {
        m_pPict->Release();
        m_pPict = nullptr;
    }
    PICTDESC desc = {};
    desc.cbSizeofstruct = sizeof desc;
    desc.picType = PICTYPE_BITMAP;
    // With transfer the picture is to own the handle, so pBitmap gives it up; without, pBitmap
    // keeps it and must outlive the picture's use of it.
    desc.bmp.hbitmap = bTransferOwnership ? pBitmap->Detach() : pBitmap->GetSafeHandle();
    const HRESULT hr =
        OleCreatePictureIndirect(&desc, IID_IPicture, bTransferOwnership, reinterpret_cast<void**>(&m_pPict));
    if (FAILED(hr)) {
        m_pPict = nullptr;
        // After Detach nobody else holds the handle, so a failed creation has to delete it here.
        if (bTransferOwnership) ::DeleteObject(desc.bmp.hbitmap);
        return FALSE;
    }
    return TRUE;
}

// The picture's source rectangle is its whole extent in HIMETRIC, bottom-up.
void CPictureHolder::Render(CDC* pDC, const CRect& rcRender, const CRect& rcWBounds) {
    if (!pDC || !m_pPict) return;
    OLE_XSIZE_HIMETRIC width = 0;
    OLE_YSIZE_HIMETRIC height = 0;
    m_pPict->get_Width(&width);
    m_pPict->get_Height(&height);
    RECT bounds = rcWBounds;
    // For a height of 2646 the source starts at y 2646 and runs -2646, which puts the picture's
    // top row at the top of rcRender.
    m_pPict->Render(pDC->GetSafeHdc(), rcRender.left, rcRender.top, rcRender.Width(), rcRender.Height(), 0, height,
                    width, -height, &bounds);
}
