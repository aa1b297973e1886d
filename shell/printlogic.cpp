// Word wrap and page breaks of printed text windows, and the page count of printed tiles.
#include "shell/printlogic.h"

#include <algorithm>
#include <cstring>

namespace {

int without_trailing_blanks(const char *text, int count)
{
    while (count > 0 && text[count - 1] == ' ')
        count--;
    return count;
}

}  // namespace

int PrintFitPiece(PrintDevice &device, const char *text, int count, int width)
{
    // trailing blanks are never drawn: the caller skips them after the piece
    int whole = without_trailing_blanks(text, count);
    if (device.Width(text, whole) <= width)
        return whole;
    for (int cut = count - 1; cut > 0; cut--) {
        if (text[cut] != ' ' || device.Width(text, cut) > width)
            continue;
        // a cut in the blanks that start the line leaves no word: no fit
        if (int end = without_trailing_blanks(text, cut))
            return end;
    }
    int fit = 1;
    while (fit < count && device.Width(text, fit + 1) <= width)
        fit++;
    return fit;
}

bool PrintTextLines(PrintDevice &device, const char *const *lines, int lineCount, int pageWidth,
                    int pageHeight, int lineHeight, const PrintPageRange &range)
{
    const int full = pageHeight - 3 * lineHeight;
    int page = 1, y = 0;
    if (!device.StartPage())
        return false;
    bool open = true;
    for (int i = 0; i < lineCount; i++) {
        const char *text = lines[i];
        int remaining = static_cast<int>(std::min(std::strlen(text), size_t{PRINT_LINE_MAX}));
        // an empty line still takes its height
        do {
            int piece = remaining ? PrintFitPiece(device, text, remaining, pageWidth) : 0;
            y += lineHeight;
            if (page >= range.first && piece)
                device.Draw(0, y, text, piece);
            text += piece;
            remaining -= piece;
            while (remaining && *text == ' ') {
                text++;
                remaining--;
            }
        } while (remaining);
        if (y < full)
            continue;
        y = 0;
        if (page++ < range.first)
            continue;
        if (page > range.last)
            break;
        open = false;
        if (!device.EndPage())
            return false;
        if (i + 1 < lineCount) {
            if (!device.StartPage())
                return false;
            open = true;
        }
    }
    return !open || device.EndPage();
}

int PrintTilePages(int placedTiles, int slotsPerPage)
{
    if (placedTiles <= 0 || slotsPerPage <= 0)
        return 0;
    return (placedTiles - 1) / slotsPerPage + 1;
}

int PrintSlotOfRow(int row, int headerTop, int rowPitch)
{
    if (rowPitch <= 0 || row <= headerTop)
        return 0;
    return (row - headerTop) / rowPitch * 2;
}
