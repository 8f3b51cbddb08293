/*
 * Loads bitmaps from module resources and records where they are drawn. CBitmap points to a
 * resource record, CPictureHolder takes over or shares that pointer, and Render passes the record
 * and target rectangle to the device context.
 */
#include "platform/gdi.h"

#include "platform/module.h"

BOOL CBitmap::LoadBitmap(UINT nIDResource) {
    m_bitmap = FindBitmapResource(AfxGetResourceHandle(), nIDResource);
    return m_bitmap ? TRUE : FALSE;
}

BOOL CBitmap::DeleteObject() {
    if (!m_bitmap) return FALSE;
    m_bitmap = nullptr;
    return TRUE;
}

const BitmapResource* CBitmap::Detach() {
    const BitmapResource* b = m_bitmap;
    m_bitmap = nullptr;
    return b;
}

BOOL CPictureHolder::CreateFromBitmap(CBitmap* pBitmap, CPalette*, BOOL bTransferOwnership) {
    if (!pBitmap || !pBitmap->GetResource()) return FALSE;
    // With a transfer the CBitmap is left empty, so its later DeleteObject returns FALSE.
    m_bitmap = bTransferOwnership ? pBitmap->Detach() : pBitmap->GetResource();
    return TRUE;
}

void CPictureHolder::Render(CDC* pDC, const CRect& rcRender, const CRect&) {
    if (pDC && m_bitmap) pDC->RecordPicture(*m_bitmap, rcRender);
}
