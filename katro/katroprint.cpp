// The print job's and the print preview's order of calls, and the page arithmetic.
#include "katro/katroprint.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// Leads a view through a print job or a preview, and works out page sizes and where the preview
// page lies. Both ways ask OnPreparePrinting first, then pair OnBeginPrinting with OnEndPrinting
// around the OnPrint calls, and KatroPrintInfo carries the page state between them. This function
// decides before each page whether to go on: with maxPage UNKNOWN, only page 1 is allowed. A
// preview is drawn and closed only after katro_open_preview has returned true.
void katro_prepare_page(KatroPrintInfo &info)
{
    info.continuePrinting = info.maxPage != KatroPrintInfo::UNKNOWN || info.currentPage == 1;
}

KatroPrinted katro_print(KatroPrintView &view, KatroPrintDevice &device, KatroPrintInfo &info)
{
    info.preview = false;
    if (!view.OnPreparePrinting(info))
        return KatroPrinted::Cancelled;
    view.OnBeginPrinting(info);
    if (!device.StartJob()) {
        // OnBeginPrinting has already run, so its counterpart is due even though no job started.
        view.OnEndPrinting(info);
        return KatroPrinted::NotStarted;
    }
    // Cuts the wanted range to the document's: 2 to 9 of pages 1 to 4 prints 2, 3 and 4. A range
    // of 6 to 9 prints nothing, and the job still ends as Done.
    unsigned first = std::max(info.fromPage, info.minPage), last = std::min(info.toPage, info.maxPage);
    bool failed = false;
    for (unsigned page = first; page <= last && !failed; page++) {
        info.currentPage = page;
        katro_prepare_page(info);
        if (!info.continuePrinting)
            break;
        if (!device.StartPage()) {
            failed = true;
            break;
        }
        view.OnPrint(info);
        failed = !device.EndPage();
    }
    if (failed)
        device.AbortJob();
    else
        device.EndJob();
    view.OnEndPrinting(info);
    return failed ? KatroPrinted::Failed : KatroPrinted::Done;
}

KatroPage katro_letter_page(int dpiX, int dpiY)
{
    // Multiplying before halving keeps the half inch in whole numbers: 300 dpi gives 2550 by 3300.
    return {dpiX * 17 / 2, dpiY * 11, dpiX, dpiY};
}

static int scaled(int value, int numerator, int denominator)
{
    // At least 1 is returned, because katro_preview_layout divides by these sizes.
    if (denominator <= 0 || value <= 0 || numerator <= 0)
        return 1;
    // The product is taken in 64 bits and clamped before narrowing: 2550 * 96 / 300 = 816.
    int64_t result = static_cast<int64_t>(value) * numerator / denominator;
    return static_cast<int>(std::clamp<int64_t>(result, 1, INT32_MAX / 4));
}

KatroSize katro_page_in_view_units(const KatroPage &page, int screenDpiX, int screenDpiY)
{
    return {scaled(page.width, screenDpiX, page.dpiX), scaled(page.height, screenDpiY, page.dpiY)};
}

bool KatroPreview::CanNextPage() const
{
    if (info.currentPage >= info.maxPage)
        return false;
    // Tries the next page on a copy, so that asking leaves the shown page's state unchanged.
    KatroPrintInfo next = info;
    next.currentPage++;
    katro_prepare_page(next);
    return next.continuePrinting;
}

void KatroPreview::NextPage()
{
    if (CanNextPage())
        info.currentPage++;
}

void KatroPreview::PrevPage()
{
    if (CanPrevPage())
        info.currentPage--;
}

void KatroPreview::ZoomIn()
{
    zoom = zoom == KatroZoom::Fit ? KatroZoom::Middle : KatroZoom::Full;
}

void KatroPreview::ZoomOut()
{
    zoom = zoom == KatroZoom::Full ? KatroZoom::Middle : KatroZoom::Fit;
}

bool katro_open_preview(KatroPrintView &view, KatroPreview &preview)
{
    preview = KatroPreview{};
    preview.info.preview = true;
    if (!view.OnPreparePrinting(preview.info))
        return false;
    view.OnBeginPrinting(preview.info);
    // Set after the view's calls, so that a minPage they set is the one used.
    preview.info.currentPage = preview.info.minPage;
    return true;
}

void katro_draw_preview_page(KatroPrintView &view, KatroPreview &preview)
{
    katro_prepare_page(preview.info);
    if (preview.info.continuePrinting)
        view.OnPrint(preview.info);
}

void katro_close_preview(KatroPrintView &view, KatroPreview &preview)
{
    view.OnEndPrinting(preview.info);
}

KatroPreviewLayout katro_preview_layout(KatroPreview &preview, KatroSize client, const KatroPage &page,
                                        int screenDpiX, int screenDpiY)
{
    const int m = KATRO_PREVIEW_MARGIN;
    KatroSize full = katro_page_in_view_units(page, screenDpiX, screenDpiY);
    double roomX = std::max(1, client.cx - 2 * m), roomY = std::max(1, client.cy - 2 * m);
    // The smaller ratio lets the whole page fit. With a fit of 0.5, a page 816 wide is drawn 408,
    // 612 or 816 wide at Fit, Middle and Full; once fit reaches 1, all three are the same.
    double fit = std::min(roomX / full.cx, roomY / full.cy);
    double large = std::max(1.0, fit);
    double scale = preview.zoom == KatroZoom::Fit ? fit : preview.zoom == KatroZoom::Full ? large : (fit + large) / 2;
    KatroPreviewLayout layout;
    layout.width = std::max(1, static_cast<int>(std::lround(full.cx * scale)));
    layout.height = std::max(1, static_cast<int>(std::lround(full.cy * scale)));
    layout.area = {layout.width + 2 * m, layout.height + 2 * m};
    // Centred when there is room to spare, else placed at the margin, with scrolling to reach the
    // rest.
    layout.left = layout.area.cx < client.cx ? (client.cx - layout.width) / 2 : m;
    layout.top = layout.area.cy < client.cy ? (client.cy - layout.height) / 2 : m;
    // Pulls back an offset left from a larger zoom or smaller window; it becomes 0 when the area
    // fits.
    preview.scrollX = std::clamp(preview.scrollX, 0, std::max(0, layout.area.cx - client.cx));
    preview.scrollY = std::clamp(preview.scrollY, 0, std::max(0, layout.area.cy - client.cy));
    return layout;
}
