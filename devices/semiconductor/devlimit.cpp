// The junction voltage limiting shared by the semiconductor device loads; the FET limits and the
// Meyer capacitances are inline in the header.
#include "devices/semiconductor/devlimit.h"

#include <algorithm>
#include <cmath>

double DEVlimitJunction(double vnew, double vold, double vt, double vcrit, int32_t *limited)
{
    if (vnew > vcrit && std::fabs(vnew - vold) > vt + vt) {
        double result;
        if (vold > 0.0) {
            const double arg = 1.0 + (vnew - vold) / vt;
            result = arg > 0.0 ? vold + vt * std::log(arg) : vcrit;
        } else {
            result = vt * std::log(vnew / vt);
        }
        *limited = 1;
        return result;
    }
    *limited = 0;
    return vnew;
}
