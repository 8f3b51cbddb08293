// Drawing: rectangles, bitmaps from the module's resources, a picture holder, and a device
// context that records what is drawn into it.
#pragma once
#include <vector>

#include "platform/resources.h"

struct RECT {
    LONG left, top, right, bottom;
};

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

class CPalette;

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
