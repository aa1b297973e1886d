// events
#if defined(_WIN32)
#  include <input/deck.h>
#endif
