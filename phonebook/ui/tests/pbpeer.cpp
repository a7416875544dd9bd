// A second process for the tests, talking to them through its exit code:
//   pbpeer bump        increments the shared phone-book counter, exits 0;
//   pbpeer changed N   exits with PhoneBookHasChanged's answer for a caller that saw N;
//   pbpeer count       exits with the counter's value.
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include "vlpbui.h"

int main(int argc, char** argv)
{
    if (argc >= 2 && strcmp(argv[1], "bump") == 0) {
        PhoneBookHasChanged();
        return 0;
    }
    if (argc >= 3 && strcmp(argv[1], "changed") == 0) {
        long seen = strtol(argv[2], NULL, 10);
        return PhoneBookHasChanged(&seen);
    }
    if (argc >= 2 && strcmp(argv[1], "count") == 0) {
        long seen = LONG_MIN;
        PhoneBookHasChanged(&seen);
        return (int)seen;
    }
    return 255;
}
