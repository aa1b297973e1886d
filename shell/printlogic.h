// Pagination of printed text and of the Simulation Status tiles: the arithmetic of the print job,
// with the device behind a small interface so the rules are tested without a printer.
#pragma once

constexpr int PRINT_LINE_MAX = 255;  // characters read of one text line
constexpr int PRINT_LAST_PAGE = 100;

// The printer as the text printer sees it.
class PrintDevice {
public:
    virtual ~PrintDevice() = default;
    virtual int Width(const char *text, int count) = 0;  // in device pixels
    virtual bool StartPage() = 0;
    virtual bool EndPage() = 0;
    virtual void Draw(int x, int y, const char *text, int count) = 0;
};

struct PrintPageRange {
    int first = 1, last = PRINT_LAST_PAGE;
};

// The length of the piece of text[0, count) that goes on one printed line: up to the last blank
// at which the piece fits into width, else the longest prefix that fits (at least one character).
int PrintFitPiece(PrintDevice &device, const char *text, int count, int width);

// Prints lines (each cut at PRINT_LINE_MAX) with word wrap; pages before the range are laid out
// but neither drawn nor ejected, and printing stops after its last page. False when a page call
// failed.
bool PrintTextLines(PrintDevice &device, const char *const *lines, int lineCount, int pageWidth,
                    int pageHeight, int lineHeight, const PrintPageRange &range);

// Pages of placed tiles at slots per page (at least one page for one slot or more per page).
int PrintTilePages(int placedTiles, int slotsPerPage);

// Tile slots above a row of the Simulation Status view: two tiles to a row of rowPitch pixels
// below the header.
int PrintSlotOfRow(int row, int headerTop, int rowPitch);
