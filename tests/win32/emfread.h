// What the Windows test programs read back from a print into an enhanced metafile: its text
// records with their places, and the page played onto a bitmap file to be looked at.
#pragma once
#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

struct EmfText {
    std::string text;
    long x, y;  // the reference point, in the page's logical units
};

// The text records of the metafile, in order.
inline std::vector<EmfText> metafile_text_records(const std::string &path)
{
    std::vector<EmfText> texts;
    HENHMETAFILE file = GetEnhMetaFileA(path.c_str());
    if (!file)
        return texts;
    UINT size = GetEnhMetaFileBits(file, 0, nullptr);
    std::vector<BYTE> bits(size);
    GetEnhMetaFileBits(file, size, bits.data());
    DeleteEnhMetaFile(file);
    for (size_t at = 0; at + 8 <= bits.size();) {
        const EMR *record = reinterpret_cast<const EMR *>(&bits[at]);
        if (record->nSize < 8 || at + record->nSize > bits.size())
            break;
        if (record->iType == EMR_EXTTEXTOUTW || record->iType == EMR_EXTTEXTOUTA) {
            const EMREXTTEXTOUTW *t = reinterpret_cast<const EMREXTTEXTOUTW *>(record);
            const BYTE *chars = &bits[at] + t->emrtext.offString;
            std::string text;
            for (DWORD i = 0; i < t->emrtext.nChars; i++)
                text += record->iType == EMR_EXTTEXTOUTW
                            ? static_cast<char>(reinterpret_cast<const WCHAR *>(chars)[i])
                            : static_cast<char>(chars[i]);
            texts.push_back({text, t->emrtext.ptlReference.x, t->emrtext.ptlReference.y});
        }
        at += record->nSize;
    }
    return texts;
}

inline std::vector<std::string> metafile_texts(const std::string &path)
{
    std::vector<std::string> texts;
    for (const EmfText &t : metafile_text_records(path))
        texts.push_back(t.text);
    return texts;
}

// Plays the metafile onto a white bitmap of its page's size in the reference device's pixels and
// keeps it as a .bmp file.
inline void metafile_to_bitmap(const std::string &path, const std::string &bmp)
{
    HENHMETAFILE file = GetEnhMetaFileA(path.c_str());
    if (!file)
        return;
    ENHMETAHEADER header = {};
    GetEnhMetaFileHeader(file, sizeof header, &header);
    long width = MulDiv(header.rclFrame.right - header.rclFrame.left, header.szlDevice.cx,
                        header.szlMillimeters.cx * 100);
    long height = MulDiv(header.rclFrame.bottom - header.rclFrame.top, header.szlDevice.cy,
                         header.szlMillimeters.cy * 100);
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        DeleteEnhMetaFile(file);
        return;
    }
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void *pixels = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all = {0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    PlayEnhMetaFile(dc, file, &all);
    GdiFlush();
    const DWORD bytes = static_cast<DWORD>((width * 3 + 3) / 4 * 4 * height);
    BITMAPFILEHEADER head = {0x4d42, static_cast<DWORD>(sizeof head + sizeof info.bmiHeader + bytes), 0, 0,
                             static_cast<DWORD>(sizeof head + sizeof info.bmiHeader)};
    std::ofstream out(bmp, std::ios::binary);
    out.write(reinterpret_cast<const char *>(&head), sizeof head);
    out.write(reinterpret_cast<const char *>(&info.bmiHeader), sizeof info.bmiHeader);
    out.write(static_cast<const char *>(pixels), bytes);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    DeleteEnhMetaFile(file);
}
