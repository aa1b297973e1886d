// Polar and Smith grids, drawn inside a circle, and the clipping of curve segments and arcs to
// the viewport rectangle or to the grid circle.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/cpvariable.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "output/display.h"
#include "output/graf.h"
#include "output/vecdefs.h"

// Draws polar and Smith grids in a square part of the viewport and clips lines and arcs to a
// rectangle or circle. polargrid and gr_smith_setup must run before gr_draw_polar and smithgrid:
// they square the viewport, adjust the data window and leave the radii in the graph's axes for the
// drawing functions to read. Those turn data units into pixels with a factor q, place the data
// origin at relx, rely from the centre of the circle, and send their arcs through gr_clip_arc and
// spokes through gr_clip_circle. The Smith functions at the end map vector values to the plane of
// the Smith grid.
static const double PI = 3.14159265358979323846;

// Zero and negative values give -HUGE_VAL, so a logarithm taken here does not turn into NaN for a
// negative number.
static double lg(double v) { return v > 0 ? std::log10(v) : -HUGE_VAL; }

// Uses the shorter side and keeps the viewport's origin: 800 by 601 becomes 601 by 601 with radius
// 300. Calling it again changes nothing.
static void square_viewport(listgraph *graph)
{
    int side = graph->viewport_width < graph->viewport_height ? graph->viewport_width : graph->viewport_height;
    graph->viewport_width = graph->viewport_height = side;
    graph->x_axis.radius = side / 2;
    graph->x_axis.centre = graph->viewport_x + graph->x_axis.radius;
    graph->y_axis.centre = graph->viewport_y + side / 2;
}

void polargrid(listgraph *graph)
{
    square_viewport(graph);
    const double corners[4][2] = {{graph->xmin, graph->ymin}, {graph->xmin, graph->ymax},
                                  {graph->xmax, graph->ymin}, {graph->xmax, graph->ymax}};
    double maxrad = 0, minrad = HUGE_VAL;
    for (const auto &c : corners) {
        double r = std::sqrt(c[0] * c[0] + c[1] * c[1]);
        maxrad = std::fmax(maxrad, r);
        minrad = std::fmin(minrad, r);
    }
    if (maxrad == 0) {
        StreamPrintf(ErrorStream, "Error: 0 radius in polargrid\n");
        return;
    }
    // With the origin inside the window the smallest radius is 0, although no corner lies there.
    if (graph->xmin < 0 && 0 < graph->xmax && graph->ymin < 0 && 0 < graph->ymax)
        minrad = 0;
    int mag = gr_int(std::floor(lg(maxrad)));
    double p = std::pow(10.0, mag);
    int hmt = gr_int(maxrad / p), lmt = gr_int(minrad / p);
    // Rounds outwards to whole multiples of p, whichever way gr_int rounded. For maxrad 37, p is
    // 10 and hmt ends at 4, so the outer radius is 40; a minrad of 12 goes down to 10.
    if (hmt * p < maxrad)
        hmt++;
    if (lmt * p > minrad)
        lmt--;
    maxrad = hmt * p;
    minrad = lmt * p;
    graph->y_axis.max_radius = maxrad;
    graph->x_axis.min_radius = minrad;
    double sx = graph->xmin + graph->xmax, sy = graph->ymin + graph->ymax;
    graph->xmin = sx - maxrad;
    graph->xmax = sx + maxrad;
    graph->ymin = sy - maxrad;
    graph->ymax = sy + maxrad;
    if (ft_debug.graf)
        StreamPrintf(OutputStream, "polar: maxrad = %g, center = (%g, %g)\n", maxrad, sx, sy);
    graph->x_axis.low_circle = lmt;
    graph->y_axis.circle_step = 1;
    int span = hmt - lmt;
    // More than five circles are thinned by a step that divides the span, so that the outermost is
    // still met: 8 circles go by 2, 9 by 3, and 7 stay at 1.
    if (minrad == 0 && span > 5)
        graph->y_axis.circle_step = span % 2 == 0 ? 2 : span % 3 == 0 ? 3 : 1;
}

static void polar_circle_label(listgraph *graph, int n, double angle, int x, int y)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", n);
    // The caller passes PI itself for a centred origin, so the exact comparison holds. The label
    // then moves left of the circle, below its crossing point.
    if (angle == PI) {
        x -= int(std::strlen(text)) * graph->font_width + 3;
        y -= graph->font_height + 2;
    }
    DevDrawText(text, x, y);
}

static void polar_angle_label(listgraph *graph, int degrees, int x1, int y1, int x2, int y2)
{
    double dx = x1 - x2, dy = y1 - y2;
    // A spoke shorter than 10 device units gets no label, as it would crowd its neighbours.
    if (std::sqrt(dx * dx + dy * dy) < 10)
        return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", degrees);
    int length = int(std::strlen(text));
    double a = std::atan2(dy, dx);
    int w = (length + 1) * graph->font_width;
    int h = int(1.5 * graph->font_height);
    // Pushes the middle of the text outwards by half its box as seen along the spoke, plus 5, so
    // that the text clears the end. For a horizontal spoke that is w / 2 + 5.
    int d = int(std::fabs(std::sin(a)) * h / 2 + std::fabs(std::cos(a)) * w / 2 + 5);
    int x = int(x1 + std::cos(a) * d - w / 2);
    int y = int(y1 + std::sin(a) * d - h / 2);
    DevDrawText(text, x, y);
    // A small "o" raised by half a line serves as the degree sign.
    DevDrawText("o", x + length * graph->font_width, y + graph->font_height / 2);
}

void gr_draw_polar(listgraph *graph)
{
    double maxrad = graph->y_axis.max_radius, minrad = graph->x_axis.min_radius;
    if (!(maxrad > 0))
        return;  // the set-up refused the window
    int mag = gr_int(std::floor(lg(maxrad)));
    double p = std::pow(10.0, mag);
    int radius = graph->x_axis.radius, cx = graph->x_axis.centre, cy = graph->y_axis.centre;
    double q = radius / (maxrad - minrad);
    // The data origin in pixels from the centre of the circle: a window centred on x = 10 with q =
    // 7.5 puts it 75 to the left.
    int relx = int(-(graph->xmin + graph->xmax) / 2 * q);
    int rely = int(-(graph->ymin + graph->ymax) / 2 * q);
    int dist = int(std::sqrt(double(relx) * relx + double(rely) * rely));

    DevSetLinestyle(0);
    DevDrawArc(cx, cy, radius, 0, 0);
    DevSetLinestyle(1);
    int step = graph->y_axis.circle_step > 0 ? graph->y_axis.circle_step : 1;
    for (int i = graph->x_axis.low_circle;; i += step) {
        // Circle i has the data radius i * p. The loop ends once a circle around the data origin
        // is too large to touch the grid circle, which lies within radius + dist of that origin.
        int pix = int(i * q * p);
        if (pix > radius + dist)
            break;
        gr_clip_arc(cx + relx, cy + rely, pix, 0, 0, cx, cy, radius);
        double a = relx == 0 && rely == 0 ? PI : std::atan2(double(rely), double(relx));
        // The label goes where the circle crosses the line from the data origin through the
        // centre. Circle 0 and circles that stop short of the grid circle get none.
        if (i != 0 && pix > dist - radius)
            polar_circle_label(graph, i, a, int(cx + std::cos(a) * (dist - pix)), int(cy + std::sin(a) * (dist - pix)));
    }

    int ox = cx + relx, oy = cy + rely;
    int degStep, length;
    if (graph->xmin <= 0 && 0 <= graph->xmax && graph->ymin <= 0 && 0 <= graph->ymax) {
        // From an origin inside the window, twice the radius is long enough for a spoke to cross
        // the circle; the clipping below cuts off the excess.
        degStep = 30;
        length = 2 * radius;
    } else {
        double ratio = dist > 0 ? double(radius) / dist : 1.0;
        double w = 2 * std::asin(ratio > 1 ? 1.0 : ratio) * 180 / PI;
        // w is the angle the grid circle fills as seen from an outside origin. The step is the
        // largest that fits more than three times: 60 degrees gives 60/30 = 2, too few, then 60/15
        // = 4, so 15.
        degStep = w / 30 > 3 ? 30 : w / 15 > 3 ? 15 : w / 5 > 3 ? 5 : 1;
        length = 2 * dist;
    }
    for (int d = 0; d < 360; d += degStep) {
        double r = d * PI / 180;
        int x1 = int(ox + length * std::cos(r)), y1 = int(oy + length * std::sin(r));
        int x2 = ox, y2 = oy;
        // A nonzero result means the spoke misses the circle. Otherwise both ends now lie within
        // it, and the label follows the clipped outer end.
        if (gr_clip_circle(&x1, &y1, &x2, &y2, cx, cy, radius))
            continue;
        DevDrawLine(x1, y1, x2, y2);
        polar_angle_label(graph, d, x1, y1, x2, y2);
    }
    char text[16];
    // The circle labels are bare multiples, so this gives their power of ten: circle 3 with "e1"
    // stands for 30.
    std::snprintf(text, sizeof text, "e%d", mag);
    DevDrawText(text, cx + radius, cy - radius);
    DevUpdate();
}

void gr_smith_setup(listgraph *graph)
{
    square_viewport(graph);
    // Makes the window symmetric about the real axis, keeping the larger extent: -0.5 to 1 becomes
    // -1 to 1.
    if (std::fabs(graph->ymin) <= std::fabs(graph->ymax))
        graph->ymin = -graph->ymax;
    else
        graph->ymax = -graph->ymin;
    double wx = graph->xmax - graph->xmin, wy = graph->ymax - graph->ymin;
    // Widens the shorter side equally at both ends to make the window square: x from 0 to 1
    // against y from -1 to 1 becomes -0.5 to 1.5.
    if (wx < wy) {
        graph->xmin -= (wy - wx) / 2;
        graph->xmax += (wy - wx) / 2;
    } else {
        graph->ymin -= (wx - wy) / 2;
        graph->ymax += (wx - wy) / 2;
    }
    double mx = (graph->xmin + graph->xmax) / 2, my = (graph->ymin + graph->ymax) / 2;
    double h = (graph->xmax - graph->xmin) / 2;
    double centre = std::sqrt(mx * mx + my * my);
    // The two radii differ by 2h, the window width, which gives smithgrid its pixels per unit.
    // min_radius is negative when the origin is nearer than h to the window's centre.
    graph->y_axis.max_radius = centre + h;
    graph->x_axis.min_radius = centre - h;
}

// Draws four circles of radius rad that touch at one point: left and right of it for constant real
// part, above and below for constant imaginary part. Near that point the arcs are left open, so
// that lines don't pile up there.
static void smith_arcs(int rad, int prevrad, listgraph *graph, int relx, int rely, const char *l1, const char *l2)
{
    int radius = graph->x_axis.radius, cx = graph->x_axis.centre, cy = graph->y_axis.centre;
    // A circle meets the crossing circles of radius prevrad at the angle 2t from the touching
    // point, so the arcs end on them. With prevrad half of rad, t is about 26.6 degrees and the
    // gap about 53 on either side. A prevrad of 0 gives full circles.
    double t = rad ? std::atan(double(prevrad) / rad) : 0;
    int ox = cx + relx, oy = cy + rely;
    DevSetColor(5);
    gr_clip_arc(ox - rad, oy, rad, 2 * t, 2 * PI - 2 * t, cx, cy, radius);
    gr_clip_arc(ox + rad, oy, rad, PI + 2 * t, PI - 2 * t, cx, cy, radius);
    DevSetColor(3);
    gr_clip_arc(ox, oy + rad, rad, 1.5 * PI + 2 * t, 1.5 * PI - 2 * t, cx, cy, radius);
    gr_clip_arc(ox, oy - rad, rad, PI / 2 + 2 * t, PI / 2 - 2 * t, cx, cy, radius);
    DevSetColor(1);
    int y = cy - graph->font_height - 1;
    int x = ox - 2 * rad - 2 - int(std::strlen(l1)) * graph->font_width;
    // Labels that would start outside the viewport are left out.
    if (graph->viewport_x < x && x < graph->viewport_x + graph->viewport_width)
        DevDrawText(l1, x, y);
    x = ox + 2 * rad - 2 - int(std::strlen(l2)) * graph->font_width;
    if (graph->viewport_x < x && x < graph->viewport_x + graph->viewport_width && relx + 2 * rad < radius)
        DevDrawText(l2, x, y);
}

void smithgrid(listgraph *graph)
{
    int radius = graph->x_axis.radius, cx = graph->x_axis.centre, cy = graph->y_axis.centre;
    double maxrad = graph->y_axis.max_radius, minrad = graph->x_axis.min_radius;
    DevSetColor(1);
    DevSetLinestyle(0);
    // Refuses radii that would make q infinite or negative.
    if (!(maxrad - minrad > 0) || !(maxrad > 0)) {
        StreamPrintf(ErrorStream, "smithgrid: Internal Error: screwed up\n");
        return;
    }
    double q = 2 * radius / (maxrad - minrad);
    int relx = int(-(graph->xmin + graph->xmax) / 2 * q);
    int rely = int(-(graph->ymin + graph->ymax) / 2 * q);

    int i, m = 5;
    // Finds the first power of ten that is more than 2 pixels long at this scale. With radius 350
    // and maxrad 1 that is i = -2 with n = 3, so m becomes 5 and i moves to -1: the first circle
    // has v = 0.5.
    for (i = -20; i < 20; i++) {
        int n = int(std::pow(10.0, i) * radius / maxrad);
        if (n > 2) {
            m = n > 10 ? 1 : n > 5 ? 2 : 5;
            if (n <= 20)
                i++;
            break;
        }
    }
    if (i >= 20) {
        StreamPrintf(ErrorStream, "smithgrid: Internal Error: screwed up\n");
        return;
    }
    int prevrad = 0;
    while (i < 20) {
        double v = m * std::pow(10.0, i);
        int rad = int(v * q * 0.5);
        // Arcs much larger than the view are nearly straight lines, so the series ends here.
        if (rad / 5 > radius + q + std::abs(relx))
            break;
        char l1[32] = "", l2[32] = "";
        if (v != 0) {
            // v is the diameter of the circle in the Smith plane. The left circle crosses the real
            // axis at 1 - v, where the resistance is (2 - v) / v: v = 0.5 gives 3.
            std::snprintf(l1, sizeof l1, "%lg", (2 - v) / v);
            std::snprintf(l2, sizeof l2, "-%lg", (1 + v) / v);
        }
        // The point 1 on the real axis, where the circles touch, lies q pixels right of the data
        // origin.
        smith_arcs(rad, prevrad, graph, int(relx + q), rely, l1, l2);
        // Once the circles grow large, prevrad stays at the last small one, so the big arcs still
        // run in close to the touching point.
        if (2.5 * rad < radius + std::abs(relx))
            prevrad = rad;
        // The values go 1, 2, 5 and then on to the next power of ten.
        if (m == 1)
            m = 2;
        else if (m == 2)
            m = 5;
        else {
            m = 1;
            i++;
        }
    }
    DevDrawArc(cx, cy, radius, 0, 0);
    double c = relx + q;
    if (-radius < c && c < radius) {
        // Half the chord at distance c from the centre: radius 100 and c = 60 give 80. The range
        // check above keeps acos within its domain.
        int e = std::abs(int(std::sin(std::acos(c / radius)) * radius));
        int x = int(cx + relx + q);
        int x1 = x, y1 = cy - e, x2 = x, y2 = cy + e;
        if (!gr_clip_circle(&x1, &y1, &x2, &y2, cx, cy, radius))
            DevDrawLine(x1, y1, x2, y2);
    }
    if (-radius < rely && rely < radius) {
        int e = std::abs(int(std::cos(std::asin(double(rely) / radius)) * radius));
        DevDrawLine(cx - e, cy + rely, cx + e, cy + rely);
    }
    DevUpdate();
}

// Returns 1 and leaves the ends alone when nothing of the segment is in the rectangle, else 0 with
// the clipped ends written back. Points on an edge count as inside. Each pass moves one outside
// end to an edge it violates.
int gr_clip_box(int *x1, int *y1, int *x2, int *y2, int left, int bottom, int right, int top)
{
    // 64-bit products: mapped points far off the page reach a billion device units
    auto code = [&](int64_t x, int64_t y) {
        int c = 0;
        if (x < left)
            c |= 1;
        else if (x > right)
            c |= 4;
        if (y < bottom)
            c |= 2;
        else if (y > top)
            c |= 8;
        return c;
    };
    int64_t ax = *x1, ay = *y1, bx = *x2, by = *y2;
    int c1 = code(ax, ay), c2 = code(bx, by);
    while (c1 || c2) {
        // A shared bit puts both ends beyond the same edge. Without one, the other end is not past
        // the edge being cut, so the divisions below can't be by zero.
        if (c1 & c2)
            return 1;
        bool first = c1 != 0;
        int64_t &px = first ? ax : bx, &py = first ? ay : by;
        int c = first ? c1 : c2;
        if (c & 1) {
            // px and py refer to the end itself, so py must be computed before px overwrites the x
            // it depends on. From (0, 0) to (10, 10) with left at 4, this gives (4, 4).
            py = ay + (by - ay) * (left - ax) / (bx - ax);
            px = left;
        } else if (c & 4) {
            py = ay + (by - ay) * (right - ax) / (bx - ax);
            px = right;
        } else if (c & 2) {
            px = ax + (bx - ax) * (bottom - ay) / (by - ay);
            py = bottom;
        } else {
            px = ax + (bx - ax) * (top - ay) / (by - ay);
            py = top;
        }
        if (first)
            c1 = code(ax, ay);
        else
            c2 = code(bx, by);
    }
    *x1 = int(ax);
    *y1 = int(ay);
    *x2 = int(bx);
    *y2 = int(by);
    return 0;
}

// Rounding can push a cosine just past 1, where acos would return NaN.
static double held_acos(double v) { return std::acos(v < -1 ? -1 : v > 1 ? 1 : v); }

// Returns 1 with the ends unchanged when the segment misses or merely touches the circle, else 0
// with outside ends moved onto it. Ends already inside stay where they are.
int gr_clip_circle(int *px1, int *py1, int *px2, int *py2, int cx, int cy, int r)
{
    int x1 = *px1, y1 = *py1, x2 = *px2, y2 = *py2;
    double a1 = std::atan2(double(y1 - cy), double(x1 - cx));
    double a2 = std::atan2(double(y2 - cy), double(x2 - cx));
    if (a1 < 0)
        a1 += 2 * PI;
    if (a2 < 0)
        a2 += 2 * PI;
    double d = a2 - a1;
    // Takes the shorter way round, then orders the ends so that the angle grows from the first to
    // the second; the formulas for b depend on that order.
    if (d > PI)
        d -= 2 * PI;
    if (d < -PI)
        d += 2 * PI;
    bool swapped = d < 0;
    if (swapped) {
        std::swap(x1, x2);
        std::swap(y1, y2);
        std::swap(a1, a2);
    }
    auto norm = [](double dx, double dy) { return std::sqrt(dx * dx + dy * dy); };
    double d1 = norm(double(x1 - cx), double(y1 - cy));
    double d2 = norm(double(x2 - cx), double(y2 - cy));
    double L = norm(double(x1 - x2), double(y1 - y2));
    double dm = norm(double((x1 + x2) / 2 - cx), double((y1 + y2) / 2 - cy));
    // theta1 is needed whenever the first end moves, not only when the nearest point lies
    // between the ends
    double theta1 = L > 0 && d1 > 0 ? held_acos((L * L - d2 * d2 + d1 * d1) / (2 * L * d1)) : 0;
    // Estimates the least distance to the centre: when the midpoint is nearer than both ends it is
    // the perpendicular d1 * sin(theta1), else the nearer end.
    double dmin = dm < d1 && dm < d2 ? d1 * std::sin(theta1) : std::fmin(d1, d2);
    if (r <= dmin)
        return 1;
    if (d1 > r) {
        double phi = std::asin(std::fmin(1.0, d1 * std::sin(theta1) / r));
        // The sine rule has two answers, and the obtuse one is the crossing nearer this end. With
        // r = 10 around (0, 0) and ends (20, 0) and (-20, 0), theta1 is 0, phi becomes PI, b is 0
        // and the first end moves to (10, 0).
        if (phi < PI / 2)
            phi = PI - phi;
        double b = a1 + (PI - theta1 - phi);
        x1 = int(cx + r * std::cos(b));
        y1 = int(cy + r * std::sin(b));
    }
    if (d2 > r) {
        double theta2 = L > 0 && d2 > 0 ? held_acos((L * L - d1 * d1 + d2 * d2) / (2 * L * d2)) : 0;
        double phi = std::asin(std::fmin(1.0, d2 * std::sin(theta2) / r));
        if (phi < PI / 2)
            phi = PI - phi;
        double b = a2 - (PI - theta2 - phi);
        x2 = int(cx + r * std::cos(b));
        y2 = int(cy + r * std::sin(b));
    }
    // Restores the caller's order of the ends.
    if (swapped) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    *px1 = x1;
    *py1 = y1;
    *px2 = x2;
    *py2 = y2;
    return 0;
}

// Draws the parts of an arc around (x, y) that lie in the circle of radius R around (cx, cy). The
// two circles meet in at most two points, which split the arc into at most three pieces,
// alternately inside and outside. Equal start and end angles mean a full circle.
void gr_clip_arc(int x, int y, int r, double start, double end, int cx, int cy, int R)
{
    if (r == 0 || R == 0)
        return;
    double dx = x - cx, dy = y - cy;
    int D = int(std::sqrt(dx * dx + dy * dy));
    if (r + D < R) {
        DevDrawArc(x, y, r, start, end);
        return;
    }
    // Either the circles lie apart, or the arc's circle surrounds the other without crossing it.
    // Equal centres end here or above, so D is positive from here on.
    if (D - r >= R || r - D >= R)
        return;
    double base;
    // The direction from the arc's centre to the clip centre. atan covers half a turn, so PI is
    // added when the clip centre lies to the left.
    if (x == cx)
        base = y > cy ? 1.5 * PI : PI / 2;
    else
        base = std::atan(double(y - cy) / double(x - cx)) + (cx < x ? PI : 0);
    // The law of cosines gives half the angle the arc spends inside: r, R and D all 100 give 0.5,
    // so 60 degrees each side of base. The squares are taken in 64 bits because grid arcs can have
    // very large radii.
    int64_t num = int64_t(r) * r - int64_t(R) * R + int64_t(D) * D;
    int64_t den = 2 * int64_t(D) * r;
    double alpha = den ? held_acos(double(num) / double(den)) : 0;
    auto wrap = [](double a) {
        while (a < 0)
            a += 2 * PI;
        while (a >= 2 * PI)
            a -= 2 * PI;
        return a;
    };
    double hi = wrap(base + alpha), lo = wrap(base - alpha);
    int px = int(x - cx + r * std::cos(start)), py = int(y - cy + r * std::sin(start));
    bool inside = std::sqrt(double(px) * px + double(py) * py) <= R;
    // Gives the nearest of the end and the two crossings ahead of s. When none is ahead, the walk
    // wraps past zero and takes the smallest.
    auto next = [&](double s) {
        bool have = false;
        double e = 0;
        if (end > s) {
            e = end;
            have = true;
        }
        if (s < hi && (!have || hi < e)) {
            e = hi;
            have = true;
        }
        if (s < lo && (!have || lo < e)) {
            e = lo;
            have = true;
        }
        if (!have)
            e = std::fmin(end, std::fmin(hi, lo));
        return e;
    };
    double e1 = next(start);
    if (inside)
        DevDrawArc(x, y, r, start, e1);
    if (e1 == end)
        return;
    // Passing a crossing switches between inside and outside; when the crossings coincide, the
    // circles merely touch and nothing switches.
    if (hi != lo)
        inside = !inside;
    double e2 = next(e1);
    if (inside)
        DevDrawArc(x, y, r, e1, e2);
    if (e2 == end)
        return;
    // The second crossing switches back, hence the negated test. For a full circle from 0 with
    // crossings at 1 and 2, the pieces are 0 to 1, 1 to 2 and 2 to 0.
    if (!inside)
        DevDrawArc(x, y, r, e2, end);
}

// Computes (z - 1) / (z + 1) for z = re + j im: 1 maps to 0, 0 to -1 and j to j. At z = -1 the
// division by zero gives NaN in both results.
void smith_transform(double re, double im, double *x, double *y)
{
    double d = (re + 1) * (re + 1) + im * im;
    *x = (re * re + im * im - 1) / d;
    *y = 2 * im / d;
}

// Ranges the mapped values without changing the vector. Points that map to NaN are passed over by
// fmin and fmax, and an empty vector leaves lo above hi.
void vec_smith_min_max(DataVector *v, int useImaginary, double *lo, double *hi)
{
    *lo = HUGE_VAL;
    *hi = -HUGE_VAL;
    for (int i = 0; i < v->length; i++) {
        double re = isreal(v) ? v->realData[i] : v->complexData[i].real;
        double im = isreal(v) ? 0.0 : v->complexData[i].imag;
        double x, y;
        smith_transform(re, im, &x, &y);
        double value = useImaginary ? y : x;
        *lo = std::fmin(*lo, value);
        *hi = std::fmax(*hi, value);
    }
}

// Replaces the data by its mapped form, so a second call would map it again. The vector is complex
// afterwards even if it was real.
void smith_map(DataVector *v)
{
    // Asks for at least one element, so an empty vector doesn't request a block of zero bytes.
    auto *data = static_cast<VecComplex *>(vtmem_calloc(size_t(v->length ? v->length : 1), sizeof(VecComplex)));
    for (int i = 0; i < v->length; i++) {
        double re = isreal(v) ? v->realData[i] : v->complexData[i].real;
        double im = isreal(v) ? 0.0 : v->complexData[i].imag;
        smith_transform(re, im, &data[i].real, &data[i].imag);
    }
    // The old arrays are the source of the loop above, so they are freed after it.
    vtmem_free(&v->realData);
    vtmem_free(&v->complexData);
    v->complexData = data;
    // The flags must change along with the arrays, because readers choose between realData and
    // complexData by the vector's type.
    v->flags = uint16_t((v->flags & ~VF_REAL) | VF_COMPLEX);
}
