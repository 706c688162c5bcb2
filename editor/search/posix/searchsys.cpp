// searchsys, POSIX side of search: there is no message queue, so no key
// press is ever pending (tests script Escape through SearchHook.pollEscape).
#include "editor/search/searchhost.h"

int PlatformPollEscape(WindowRef) { return 0; }
