// Console entry of the simulator; the front end's main takes over once it exists.
#include "shell/shellsvc.h"

int main()
{
    StreamPrintf(OutputStream, "voltrax4\n");
    return 0;
}
