// Drawing: rectangles, bitmaps from the module's resources, a picture holder, and a device
// context: the system's on Windows, one that records what is drawn into it in the stand-in.
#pragma once
#include <vector>

#include "platform/resources.h"

#ifndef _WIN32
struct RECT {
    LONG left, top, right, bottom;
};
#endif

class CRect : public RECT {
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(LONG l, LONG t, LONG r, LONG b) : RECT{l, t, r, b} {}
    LONG Width() const { return right - left; }
    LONG Height() const { return bottom - top; }
    bool operator==(const RECT& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

class CPalette;

#ifdef _WIN32
// A device context the caller owns.
class CDC {
public:
    explicit CDC(HDC hDC = nullptr) : m_hDC(hDC) {}
    HDC GetSafeHdc() const { return m_hDC; }

private:
    HDC m_hDC;
};

class CBitmap {
public:
    CBitmap() = default;
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;
    ~CBitmap() { DeleteObject(); }
    // Loads the bitmap resource of the module; FALSE when there is none.
    BOOL LoadBitmap(UINT nIDResource);
    BOOL DeleteObject();
    HBITMAP GetSafeHandle() const { return m_hBitmap; }
    // Gives the bitmap away (to a picture that takes ownership).
    HBITMAP Detach();

private:
    HBITMAP m_hBitmap = nullptr;
};

// A picture object (IPicture) made from a bitmap, rendered into a device context.
class CPictureHolder {
public:
    CPictureHolder() = default;
    CPictureHolder(const CPictureHolder&) = delete;
    CPictureHolder& operator=(const CPictureHolder&) = delete;
    ~CPictureHolder();
    // Without ownership the picture only refers to the bitmap, which must outlive it.
    BOOL CreateFromBitmap(CBitmap* pBitmap, CPalette* pPal = nullptr, BOOL bTransferOwnership = TRUE);
    // Stretches the picture over rcRender; rcWBounds matters only to metafile contexts.
    void Render(CDC* pDC, const CRect& rcRender, const CRect& rcWBounds);

private:
    IPicture* m_pPict = nullptr;
};
#else
// A device context that keeps a record of every picture rendered into it.
class CDC {
public:
    struct PictureRecord {
        UINT BitmapId;
        LONG Width;   // of the bitmap, in pixels
        LONG Height;
        CRect Bounds;  // where it was rendered
    };
    void RecordPicture(const BitmapResource& bitmap, const CRect& bounds) {
        m_pictures.push_back({bitmap.Id, bitmap.Width, bitmap.Height, bounds});
    }
    const std::vector<PictureRecord>& Pictures() const { return m_pictures; }

private:
    std::vector<PictureRecord> m_pictures;
};

class CBitmap {
public:
    // Loads the bitmap resource of the module; FALSE when there is none.
    BOOL LoadBitmap(UINT nIDResource);
    BOOL DeleteObject();
    const BitmapResource* GetResource() const { return m_bitmap; }
    // Gives the bitmap away (to a picture that takes ownership).
    const BitmapResource* Detach();

private:
    const BitmapResource* m_bitmap = nullptr;
};

// A picture made from a bitmap, rendered into a device context.
class CPictureHolder {
public:
    // Without ownership the picture only refers to the bitmap, which must outlive it.
    BOOL CreateFromBitmap(CBitmap* pBitmap, CPalette* pPal = nullptr, BOOL bTransferOwnership = TRUE);
    // Stretches the picture over rcRender (rcWBounds matters only to metafile contexts).
    void Render(CDC* pDC, const CRect& rcRender, const CRect& rcWBounds);

private:
    const BitmapResource* m_bitmap = nullptr;
};
#endif
